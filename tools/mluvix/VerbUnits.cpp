// mluvix units / mluvix numbers: what the front end makes of a word, for the people who write
// dictionaries and voices.
//
//   mluvix numbers TEXT
//       |TEXT with every digit run read as Czech numerals|
//   mluvix units [--class N] [--tempo T] [--voice PATH/NAME] [--dict FILE] WORD...
//       one line a word: |the unit string the renderer would receive|
//   mluvix units [--tempo T] [--voice PATH/NAME] [--dict FILE] --text TEXT
//       one line for every word the speech queue cuts from TEXT:
//       |word|<TAB>class<TAB>|unit string|
//
// The bars show where a string begins and ends (unit strings may begin with a space). Both
// verbs go through the engine like any client: the configured voice and the engine's
// dict.def unless --voice or --dict name others; the engine's tempo unless --tempo is given.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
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

// Bounds for driving the pipeline through a --text run (the longest text the queue holds).
constexpr long kMaxPasses = 2'000'000;
constexpr std::chrono::seconds kMaxTime{600};

int fail(const char* verb, const std::string& what, const automation::Status& status) {
  std::fprintf(stderr, "mluvix %s: %s: %s (error %d)\n", verb, what.c_str(), status.message.c_str(),
               static_cast<int>(status.code));
  return 1;
}

void printBarred(std::u16string_view text, const char* after = "\n") {
  const std::string line = "|" + platform::text::toUtf8(text) + "|" + after;
  std::fputs(line.c_str(), stdout);
}

// A whole decimal number within [lo, hi], or nullopt.
std::optional<long> parseNumber(const std::string& s, long lo, long hi) {
  if (s.empty()) return std::nullopt;
  std::size_t used = 0;
  long v = 0;
  try {
    v = std::stol(s, &used, 10);
  } catch (...) {
    return std::nullopt;
  }
  if (used != s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

struct Client {
  automation::Ref<automation::Dispatch> app;
  automation::Ref<IEngineTools> tools;
};

int connect(const char* verb, Client& c) {
  if (auto status = automation::CreateObject(kAppProgId, c.app); !status.ok())
    return fail(verb, "cannot create the engine", status);
  void* raw = nullptr;
  if (auto status = c.app->QueryInterface(kIID_IEngineTools, &raw); !status.ok() || !raw)
    return fail(verb, "the engine has no tools interface", status);
  c.tools = automation::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(raw));
  return 0;
}

// The words the speech queue cuts from text, with their punctuation classes, in order.
int cutWords(Client& c, const std::u16string& text,
             std::vector<std::pair<std::u16string, std::int32_t>>& words) {
  // The audio goes to a capture device that discards it as fast as it comes: no sound, no
  // waiting for real time.
  c.tools->SetAudioDevice("wav:/dev/null", true);
  std::uint32_t lastCount = 0;
  c.tools->SetStageObserver([&](const StageReport& report) {
    if (report.stage != "cut") return;
    if (report.cutCount != lastCount || (report.cutCount == 0 && !report.queueWord.empty())) {
      lastCount = report.cutCount;
      words.emplace_back(std::u16string(report.queueWord), report.punctClass);
    }
  });
  automation::Variant arg{text};
  if (auto status = automation::callByName(*c.app, u"SayIt", {&arg, 1}); !status.ok()) {
    c.tools->SetStageObserver({});
    return fail("units", "SayIt", status);
  }
  const auto deadline = std::chrono::steady_clock::now() + kMaxTime;
  for (long passes = 0; !c.tools->IsIdle(); ++passes) {
    if (passes >= kMaxPasses || std::chrono::steady_clock::now() > deadline) {
      c.tools->SetStageObserver({});
      std::fputs("mluvix units: the engine did not become idle\n", stderr);
      return 1;
    }
    if (auto status = c.tools->RunPass(); !status.ok()) {
      c.tools->SetStageObserver({});
      return fail("units", "RunPass", status);
    }
    if (!c.tools->IsIdle()) platform::loop::runFor(std::chrono::milliseconds(1));
  }
  c.tools->SetStageObserver({});
  return 0;
}

int unitsUsage() {
  std::fputs(
      "usage: mluvix units [--class N] [--tempo T] [--voice PATH/NAME] [--dict FILE] WORD...\n"
      "       mluvix units [--tempo T] [--voice PATH/NAME] [--dict FILE] --text TEXT\n",
      stderr);
  return 2;
}

}  // namespace

int verbNumbers(const Args& args) {
  if (args.size() != 1) {
    std::fputs("usage: mluvix numbers TEXT\n", stderr);
    return 2;
  }
  Client c;
  if (int rc = connect("numbers", c)) return rc;
  std::u16string out;
  if (auto status = c.tools->ExpandNumbers(platform::text::fromUtf8(args[0]), out); !status.ok())
    return fail("numbers", "cannot read the numbers", status);
  printBarred(out);
  return 0;
}

int verbUnits(const Args& args) {
  std::optional<std::int32_t> punctClass;
  std::optional<std::int16_t> tempo;
  std::optional<std::string> voice;
  std::optional<std::string> dict;
  std::optional<std::string> text;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--class" && hasValue) {
      const auto v = parseNumber(args[++i], -32768, 32767);
      if (!v) return unitsUsage();
      punctClass = static_cast<std::int32_t>(*v);
    } else if (a == "--tempo" && hasValue) {
      const auto v = parseNumber(args[++i], -32768, 32767);
      if (!v) return unitsUsage();
      tempo = static_cast<std::int16_t>(*v);
    } else if (a == "--voice" && hasValue) {
      voice = args[++i];
    } else if (a == "--dict" && hasValue) {
      dict = args[++i];
    } else if (a == "--text" && hasValue) {
      text = args[++i];
    } else if (a == "--") {
      words.insert(words.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return unitsUsage();
    } else {
      words.push_back(a);
    }
  }
  if (text ? (!words.empty() || punctClass) : words.empty()) return unitsUsage();

  Client c;
  if (int rc = connect("units", c)) return rc;
  if (voice) {
    if (auto status = c.tools->SelectVoice(*voice); !status.ok())
      return fail("units", "cannot load the voice " + *voice, status);
  }
  if (dict) {
    if (auto status = c.tools->LoadDictionary(*dict); !status.ok())
      return fail("units", "cannot load the dictionary " + *dict, status);
  }
  if (!tempo) {
    automation::Variant result;
    std::int32_t current = 0;
    if (auto status = automation::callByName(*c.app, u"GetTempo", {}, &result); !status.ok())
      return fail("units", "GetTempo", status);
    if (automation::toInt32(result, current).ok()) tempo = static_cast<std::int16_t>(current);
  }

  std::vector<std::pair<std::u16string, std::int32_t>> cut;
  if (text) {
    if (int rc = cutWords(c, platform::text::fromUtf8(*text), cut)) return rc;
  } else {
    for (const std::string& w : words)
      cut.emplace_back(platform::text::fromUtf8(w), punctClass.value_or(0));
  }
  for (const auto& [word, cls] : cut) {
    std::u16string units;
    if (auto status = c.tools->WordUnits(word, cls, tempo.value_or(0), units); !status.ok())
      return fail("units", "WordUnits", status);
    if (text) {
      printBarred(word, "\t");
      std::fputs((std::to_string(cls) + "\t").c_str(), stdout);
    }
    printBarred(units);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace mluvix::tool
