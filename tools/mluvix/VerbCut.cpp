// mluvix cut [--later] TEXT: the words the engine cuts from TEXT, one line each as
// "|word|<TAB>class", in the order the pipeline cuts them. With --later the text is queued
// with WaitAndSayIt on the idle engine (every word by the full rule) instead of SayIt.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "platform/automation/Automation.h"
#include "platform/automation/Registry.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

namespace automation = platform::automation;

// Enough passes for the longest text the queue holds, with the audio of every word.
constexpr long kMaxPasses = 2'000'000;
constexpr std::chrono::seconds kMaxTime{600};

int usage() {
  std::fputs("usage: mluvix cut [--later] TEXT\n", stderr);
  return 2;
}

int fail(const char* what, const automation::Status& status) {
  std::fprintf(stderr, "mluvix cut: %s: %s (error %d)\n", what, status.message.c_str(),
               static_cast<int>(status.code));
  return 1;
}

}  // namespace

int verbCut(const Args& args) {
  bool later = false;
  std::size_t i = 0;
  if (i < args.size() && args[i] == "--later") {
    later = true;
    ++i;
  }
  if (args.size() - i != 1) return usage();
  const std::u16string text = platform::text::fromUtf8(args[i]);

  automation::Ref<automation::Dispatch> app;
  if (auto status = automation::CreateObject(kAppProgId, app); !status.ok())
    return fail("cannot create the engine", status);
  void* raw = nullptr;
  if (auto status = app->QueryInterface(kIID_IEngineTools, &raw); !status.ok() || !raw)
    return fail("the engine has no tools interface", status);
  auto tools = automation::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(raw));

  // Only the cutting is wanted here: the audio goes to a capture device that discards it as
  // fast as it comes, so the run neither sounds nor waits for real time.
  tools->SetAudioDevice("wav:/dev/null", true);

  // A cut happened when the cut stage moved the engine's count of cut words. That count
  // includes empty words (punctuation first, or a separator first under Say's rule), which
  // print as "||"; a cut stage that only finds the text exhausted prints nothing. An engine
  // that does not report the count falls back to "the cut stage produced a word".
  std::uint32_t lastCount = 0;
  tools->SetStageObserver([&](const StageReport& report) {
    if (report.stage != "cut") return;
    const bool counted = report.cutCount != lastCount;
    if (counted || (report.cutCount == 0 && !report.queueWord.empty())) {
      lastCount = report.cutCount;
      std::string line = "|" + platform::text::toUtf8(report.queueWord) + "|\t" +
                         std::to_string(report.punctClass) + "\n";
      std::fputs(line.c_str(), stdout);
    }
  });

  automation::Variant arg{text};
  if (auto status = automation::callByName(*app, later ? u"WaitAndSayIt" : u"SayIt", {&arg, 1});
      !status.ok())
    return fail(later ? "WaitAndSayIt" : "SayIt", status);

  const auto deadline = std::chrono::steady_clock::now() + kMaxTime;
  long passes = 0;
  for (; !tools->IsIdle(); ++passes) {
    if (passes >= kMaxPasses || std::chrono::steady_clock::now() > deadline) {
      std::fputs("mluvix cut: the engine did not become idle\n", stderr);
      tools->SetStageObserver({});
      return 1;
    }
    if (auto status = tools->RunPass(); !status.ok()) return fail("RunPass", status);
    // Lets the device's notices arrive without spinning; the engine's own tick may run here
    // too and is watched like any other pass.
    if (!tools->IsIdle()) platform::loop::runFor(std::chrono::milliseconds(1));
  }
  tools->SetStageObserver({});
  std::fflush(stdout);
  return 0;
}

}  // namespace mluvix::tool
