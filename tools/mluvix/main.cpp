// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix: the engine's command-line tool. See README.md for the verbs.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mluvix/Version.h"
#include "tools/mluvix/Verbs.h"

namespace {

struct Verb {
  std::string_view name;
  int (*run)(const mluvix::tool::Args&);
  std::string_view usage;
};

constexpr Verb kVerbs[] = {
    {"register", mluvix::tool::verbRegister, "register [--system] [LIBRARY]"},
    {"unregister", mluvix::tool::verbUnregister, "unregister [--system]"},
    {"call", nullptr, "call METHOD [ARG...] [-- METHOD [ARG...]]..."},
    {"cut", mluvix::tool::verbCut, "cut [--later] TEXT"},
    {"units", mluvix::tool::verbUnits,
     "units [--class N] [--tempo T] [--voice PATH/NAME] [--dict FILE] (WORD... | --text TEXT)"},
    {"numbers", mluvix::tool::verbNumbers, "numbers TEXT"},
    {"render", mluvix::tool::verbRender,
     "render [--voice PATH/NAME] [--pitch P] [--tempo T] [--volume V] (-w FILE.wav | --samples) "
     "UNITSTRING..."},
    {"say", mluvix::tool::verbSay,
     "say [--pitch P] [--tempo T] [--volume V] [--voice NAME] (TEXT | -f FILE | --stdin) "
     "[-w FILE.wav]"},
};

void printUsage(std::FILE* out) {
  std::fputs("usage: mluvix VERB [ARGS...] | --help | --version\n", out);
  for (const Verb& v : kVerbs)
    std::fprintf(out, "  mluvix %.*s\n", int(v.usage.size()), v.usage.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  std::string_view verb = argv[1];
  if (verb == "--help" || verb == "-h" || verb == "help") {
    printUsage(stdout);
    return 0;
  }
  if (verb == "--version") {
    std::puts("mluvix " MLUVIX_VERSION);
    return 0;
  }
  // A chain of calls is read straight from the command line, one call at a time, so that its
  // length costs no memory beyond the command line itself.
  if (verb == "call") return mluvix::tool::verbCall(mluvix::tool::ArgList(argv + 2, argv + argc));
  mluvix::tool::Args args(argv + 2, argv + argc);
  for (const Verb& v : kVerbs) {
    if (v.name == verb && v.run) return v.run(args);
  }
  std::fprintf(stderr, "mluvix: unknown verb '%s'\n", argv[1]);
  printUsage(stderr);
  return 2;
}
