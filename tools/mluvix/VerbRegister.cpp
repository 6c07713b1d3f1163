// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix register [--system] [LIBRARY] and mluvix unregister [--system]: the class entry of
// "ozvik.app" in the user's registry folder ($XDG_DATA_HOME) or, with --system, in the first
// folder of $XDG_DATA_DIRS.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/api/AppInterface.h"
#include "platform/automation/Registry.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

namespace au = platform::automation;
namespace fs = std::filesystem;

// The engine of this program's prefix: <exe dir>/../lib/mluvix/libmluvix.so where it is
// installed, <exe dir>/../lib/libmluvix.so in the build tree.
fs::path defaultLibrary() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path lib = exe.parent_path() / ".." / "lib";
  if (fs::path installed = (lib / "mluvix" / "libmluvix.so").lexically_normal();
      fs::is_regular_file(installed, ec))
    return installed;
  return (lib / "libmluvix.so").lexically_normal();
}

// Loads the library once to see that it is an automation server; nothing in it runs.
bool checkServer(const fs::path& library, std::string& why) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = ::dlerror();
    why = err ? err : "cannot be loaded";
    return false;
  }
  bool ok = ::dlsym(handle, au::kGetClassObjectSymbol) != nullptr;
  if (!ok) why = std::string("it does not export ") + au::kGetClassObjectSymbol;
  ::dlclose(handle);
  return ok;
}

bool parseSystem(const Args& args, bool& systemWide, std::vector<std::string>& rest,
                 const char* verb) {
  systemWide = false;
  for (const std::string& a : args) {
    if (a == "--system") {
      systemWide = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "mluvix %s: unknown option '%s'\n", verb, a.c_str());
      return false;
    } else {
      rest.push_back(a);
    }
  }
  return true;
}

}  // namespace

int verbRegister(const Args& args) {
  bool systemWide = false;
  std::vector<std::string> rest;
  if (!parseSystem(args, systemWide, rest, "register")) return 2;
  if (rest.size() > 1) {
    std::fputs("usage: mluvix register [--system] [LIBRARY]\n", stderr);
    return 2;
  }
  fs::path library = rest.empty() ? defaultLibrary() : fs::path(rest[0]);
  std::error_code ec;
  fs::path absolute = fs::weakly_canonical(fs::absolute(library, ec), ec);
  if (!ec) library = absolute;
  if (library.empty() || !fs::is_regular_file(library, ec)) {
    std::fprintf(stderr, "mluvix register: the library %s does not exist\n", library.c_str());
    return 1;
  }
  std::string why;
  if (!checkServer(library, why)) {
    std::fprintf(stderr, "mluvix register: %s is not an automation server: %s\n", library.c_str(),
                 why.c_str());
    return 1;
  }
  fs::path written;
  au::Status s = au::registerClass({kAppProgId, kCLSID_App, library}, systemWide, &written);
  if (!s.ok()) {
    std::fprintf(stderr, "mluvix register: %s\n", s.message.c_str());
    return 1;
  }
  std::printf("registered %s -> %s\n  entry %s\n", kAppProgId, library.c_str(), written.c_str());
  return 0;
}

int verbUnregister(const Args& args) {
  bool systemWide = false;
  std::vector<std::string> rest;
  if (!parseSystem(args, systemWide, rest, "unregister")) return 2;
  if (!rest.empty()) {
    std::fputs("usage: mluvix unregister [--system]\n", stderr);
    return 2;
  }
  au::Status s = au::unregisterClass(kAppProgId, systemWide);
  if (!s.ok()) {
    std::fprintf(stderr, "mluvix unregister: %s\n", s.message.c_str());
    return 1;
  }
  std::printf("unregistered %s\n", kAppProgId);
  // Another folder (the program's own prefix, a system folder) may still provide the class.
  if (std::optional<au::ClassEntry> left = au::findClass(kAppProgId))
    std::printf("  %s is still found: %s\n", kAppProgId, left->library.c_str());
  return 0;
}

}  // namespace mluvix::tool
