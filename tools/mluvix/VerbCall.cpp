// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix call METHOD [ARG...] [-- METHOD [ARG...]]...: calls methods of one "ozvik.app" object
// by name, in order, and prints each result:
//   GetTempo() = 10
//   SetTempo(25): ok
//   SetPitch(8192): error 6: Overflow
// An argument that reads as a 32-bit integer is passed as one, any other as a string. The exit
// code is 1 when any call failed. When the calls leave speech queued or playing, the tool keeps
// the engine running until it has spoken (at most ten minutes), then releases it.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "platform/automation/Registry.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

namespace au = platform::automation;

struct Call {
  std::string method;
  std::vector<au::Variant> args;
};

// "-12", "+7", "0" are integers; "12a", "1.5", "", "99999999999" are strings.
au::Variant argument(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  bool digits = i < text.size();
  for (std::size_t j = i; j < text.size(); ++j) digits = digits && text[j] >= '0' && text[j] <= '9';
  if (digits && text.size() - i <= 10) {
    long long v = std::stoll(text);
    if (v >= -2147483648LL && v <= 2147483647LL) return static_cast<std::int32_t>(v);
  }
  return platform::text::fromUtf8(text);
}

// Whether the words form a chain of calls: METHOD [ARG...] joined by "--", with no empty call.
bool wellFormed(ArgList args) {
  bool open = false;
  for (const char* a : args) {
    const bool separator = std::string_view(a) == "--";
    if (separator && !open) return false;
    open = !separator;
  }
  return open;
}

// Keeps dispatching the engine's tick and device notices until it has nothing left to say.
void waitUntilSpoken(au::Dispatch& app) {
  void* raw = nullptr;
  if (!app.QueryInterface(kIID_IEngineTools, &raw).ok() || !raw) return;
  auto tools = au::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(raw));
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + minutes(10);
  while (!tools->IsIdle() && steady_clock::now() < deadline)
    platform::loop::runFor(milliseconds(100), [&] { return tools->IsIdle(); });
}

}  // namespace

int verbCall(ArgList args) {
  if (!wellFormed(args)) {
    std::fputs("usage: mluvix call METHOD [ARG...] [-- METHOD [ARG...]]...\n", stderr);
    return 2;
  }
  au::Ref<au::Dispatch> app;
  au::Status created = au::CreateObject(kAppProgId, app);
  if (!created.ok()) {
    std::fprintf(stderr, "mluvix call: %s\n", created.message.c_str());
    return 1;
  }
  bool failed = false;
  bool spoke = false;
  // Each call is made as soon as its words are read, and forgotten after it.
  Call c;
  bool named = false;
  for (std::size_t i = 0; i <= args.size(); ++i) {
    if (i < args.size() && std::string_view(args[i]) != "--") {
      if (!named)
        c.method = args[i];
      else
        c.args.push_back(argument(args[i]));
      named = true;
      continue;
    }
    std::string shown = c.method + "(";
    for (std::size_t k = 0; k < c.args.size(); ++k)
      shown += (k ? ", " : "") + au::describe(c.args[k]);
    shown += ")";
    au::Variant result;
    au::Status s = au::callByName(*app, platform::text::fromUtf8(c.method), c.args, &result);
    if (!s.ok()) {
      failed = true;
      std::printf("%s: error %d: %s\n", shown.c_str(), s.code, s.message.c_str());
    } else if (std::holds_alternative<std::monostate>(result)) {
      std::printf("%s: ok\n", shown.c_str());
      spoke = true;
    } else {
      std::printf("%s = %s\n", shown.c_str(), au::describe(result).c_str());
    }
    std::fflush(stdout);
    c = {};
    named = false;
  }
  // Only a call without a result can have queued speech (SayIt, WaitAndSayIt).
  if (spoke) waitUntilSpoken(*app);
  app.reset();  // releases the engine: its settings are saved
  return failed ? 1 : 0;
}

}  // namespace mluvix::tool
