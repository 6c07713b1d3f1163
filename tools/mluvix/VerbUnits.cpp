// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/text/Text.h"
#include "tools/mluvix/EngineClient.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

namespace automation = platform::automation;

void printBarred(std::u16string_view text, const char* after = "\n") {
  const std::string line = "|" + platform::text::toUtf8(text) + "|" + after;
  std::fputs(line.c_str(), stdout);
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
  EngineClient c;
  if (int rc = connectEngine("numbers", c)) return rc;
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
      const auto v = parseInteger(args[++i], -32768, 32767);
      if (!v) return unitsUsage();
      punctClass = static_cast<std::int32_t>(*v);
    } else if (a == "--tempo" && hasValue) {
      const auto v = parseInteger(args[++i], -32768, 32767);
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

  EngineClient c;
  if (int rc = connectEngine("units", c, voice.value_or(""))) return rc;
  if (voice) {
    if (auto status = c.tools->SelectVoice(*voice); !status.ok())
      return fail("units", "cannot load the voice " + *voice, status);
  }
  warnAboutVoice("units", c);
  if (dict) {
    if (auto status = c.tools->LoadDictionary(*dict); !status.ok())
      return fail("units", "cannot load the dictionary " + *dict, status);
  }
  if (!tempo) {
    std::int32_t current = 0;
    if (auto status = c.app->GetTempo(current); !status.ok())
      return fail("units", "GetTempo", status);
    tempo = static_cast<std::int16_t>(current);
  }

  std::vector<std::pair<std::u16string, std::int32_t>> cut;
  if (text) {
    if (int rc = cutWords("units", c, platform::text::fromUtf8(*text), false,
                          [&](std::u16string_view word, std::int32_t cls) {
                            cut.emplace_back(std::u16string(word), cls);
                          }))
      return rc;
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
