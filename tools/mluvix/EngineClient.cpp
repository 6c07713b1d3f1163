// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mluvix/EngineClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/automation/Registry.h"
#include "platform/loop/Loop.h"

namespace mluvix::tool {

namespace automation = platform::automation;

namespace {

constexpr std::chrono::minutes kMaxRunTime{10};

}  // namespace

int fail(const char* verb, const std::string& what, const automation::Status& status) {
  std::fprintf(stderr, "mluvix %s: %s: %s (error %d)\n", verb, what.c_str(), status.message.c_str(),
               static_cast<int>(status.code));
  return 1;
}

int connectEngine(const char* verb, EngineClient& client, const std::string& voice) {
  // Set before the object is created, so the engine's construction already sees it. An empty voice
  // leaves an inherited MLUVIX_VOICE in force.
  if (!voice.empty()) setenv("MLUVIX_VOICE", voice.c_str(), 1);
  if (auto status = automation::CreateObject(kAppProgId, client.object); !status.ok())
    return fail(verb, "cannot create the engine", status);
  void* raw = nullptr;
  if (auto status = client.object->QueryInterface(kIID__App, &raw); !status.ok() || !raw)
    return fail(verb, "the engine has no _App interface", status);
  client.app = automation::Ref<IApp>::adopt(static_cast<IApp*>(raw));
  // Cleared so that the null test below judges the second query and not the pointer left from the
  // first.
  raw = nullptr;
  if (auto status = client.object->QueryInterface(kIID_IEngineTools, &raw); !status.ok() || !raw)
    return fail(verb, "the engine has no tools interface", status);
  client.tools = automation::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(raw));
  return 0;
}

void warnAboutVoice(const char* verb, EngineClient& client) {
  if (const std::string problem = client.tools->VoiceProblem(); !problem.empty())
    std::fprintf(stderr, "mluvix %s: warning: %s\n", verb, problem.c_str());
}

int runUntilIdle(const char* verb, EngineClient& client) {
  // A steady clock keeps the limit independent of changes to the system time. It is compared
  // between passes only, so a running RunPass is not cut short.
  const auto deadline = std::chrono::steady_clock::now() + kMaxRunTime;
  while (!client.tools->IsIdle()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "mluvix %s: the engine did not become idle\n", verb);
      return 1;
    }
    if (auto status = client.tools->RunPass(); !status.ok()) return fail(verb, "RunPass", status);
    // Lets the device's notices arrive; the engine's own tick may run here too.
    if (!client.tools->IsIdle()) platform::loop::runFor(std::chrono::milliseconds(1));
  }
  return 0;
}

int cutWords(const char* verb, EngineClient& client, const std::u16string& text, bool later,
             const std::function<void(std::u16string_view, std::int32_t)>& onWord) {
  client.tools->SetAudioDevice("wav:/dev/null", true);
  // A cut happened when the cut stage moved the engine's count of cut words. That count
  // includes empty words (punctuation first, or a separator first under Say's rule); a cut
  // stage that only finds the text exhausted reports nothing.
  std::uint32_t lastCount = 0;
  // With cut counts 1, 1, 2 in successive reports, onWord runs for the first and third.
  client.tools->SetStageObserver([&](const StageReport& report) {
    if (report.stage != "cut" || report.cutCount == lastCount) return;
    lastCount = report.cutCount;
    onWord(report.queueWord, report.punctClass);
  });
  int rc = 0;
  if (auto status = later ? client.app->WaitAndSayIt(text) : client.app->SayIt(text); !status.ok())
    rc = fail(verb, later ? "WaitAndSayIt" : "SayIt", status);
  else
    rc = runUntilIdle(verb, client);
  // The observer refers to lastCount and onWord, which may not outlive this call, so it is removed
  // after a failure too.
  client.tools->SetStageObserver({});
  return rc;
}

// Accepts a decimal number within lo and hi, both included, that fills the text to its end: "12x"
// stops at 2 of 3 characters and gives nullopt. Leading white space passes, because stol skips and
// counts it. Text without digits or beyond the range of long makes stol throw, which also ends as
// nullopt.
std::optional<long> parseInteger(const std::string& text, long lo, long hi) {
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used, 10);
  } catch (...) {
    return std::nullopt;
  }
  if (used != text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace mluvix::tool
