// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix render [--voice PATH/NAME] [--pitch P] [--tempo T] [--volume V] (-w FILE.wav |
// --samples) UNITSTRING...: renders each unit string as one word, in order, through the
// engine's renderer (the synthesis marks of one word carry over to the next, as in speech).
// -w writes the words' samples one after the other into a 22,050 Hz mono 16-bit WAV file;
// --samples prints each word's samples, the spare last element included, as one line of
// integers. Pitch, tempo and volume are set through the public interface, so they take its
// units and limits (pitch in quarter samples per period, tempo clamped to -10 .. 10).
//
// Unit strings may start with "-" (a silence token such as "-,10,0"): only the exact option
// names are options, and "--" ends the options.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Text.h"
#include "platform/waveout/WaveOut.h"
#include "tools/mluvix/EngineClient.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

constexpr const char* kVerb = "render";

int usage() {
  std::fputs(
      "usage: mluvix render [--voice PATH/NAME] [--pitch P] [--tempo T] [--volume V] "
      "(-w FILE.wav | --samples) UNITSTRING...\n",
      stderr);
  return 2;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why a token is outside the unit string grammar (name[,factor[,state[,pitch]]]: the name
// "-" or one to three lower-case letters, a positive decimal factor such as 2, .5 or 1.25, a
// state of 0, 1, 2, 3, 10, 11 or 12, a whole pitch offset), or "" when it is inside. Fields
// left out keep the previous token's values, as the renderer reads them.
std::string tokenProblem(std::string_view token) {
  if (token.empty()) return "an empty token (units are separated by exactly one space)";
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = token.find(',', at);
    fields.push_back(token.substr(at, comma == std::string_view::npos ? comma : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (fields.size() > 4) return "more than four fields";
  const std::u16string name = platform::text::fromUtf8(fields[0]);
  const bool letters =
      !name.empty() && name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char16_t c) {
        return platform::text::toUpper(c) != c && platform::text::toLower(c) == c;
      });
  if (name != u"-" && !letters) return "the name is not \"-\" or one to three lower-case letters";
  if (fields.size() > 1) {
    const std::string_view f = fields[1];
    const std::size_t point = f.find('.');
    const std::string_view whole = f.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : f.substr(point + 1);
    const bool decimal = (whole.empty() || allDigits(whole)) &&
                         (point == std::string_view::npos ? !whole.empty() : allDigits(part));
    if (!decimal || f.find_first_not_of("0.") == std::string_view::npos)
      return "the factor is not a positive decimal number";
  }
  if (fields.size() > 2) {
    static constexpr std::string_view kStates[] = {"0", "1", "2", "3", "10", "11", "12"};
    if (std::find(std::begin(kStates), std::end(kStates), fields[2]) == std::end(kStates))
      return "the state is not one of 0, 1, 2, 3, 10, 11, 12";
  }
  if (fields.size() > 3 && !parseInteger(std::string(fields[3]), INT32_MIN, INT32_MAX))
    return "the pitch is not a whole number";
  return {};
}

}  // namespace

int verbRender(const Args& args) {
  std::optional<std::string> voice, wavPath;
  std::optional<std::int32_t> pitch, tempo, volume;
  bool printSamples = false;
  std::vector<std::string> units;

  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsDone) {
      const bool takesValue =
          a == "--voice" || a == "--pitch" || a == "--tempo" || a == "--volume" || a == "-w";
      if (takesValue) {
        if (i + 1 >= args.size()) return usage();
        const std::string& value = args[++i];
        if (a == "--voice") {
          voice = value;
        } else if (a == "-w") {
          wavPath = value;
        } else {
          const auto n = parseInteger(value, INT32_MIN, INT32_MAX);
          if (!n) {
            std::fprintf(stderr, "mluvix render: %s needs an integer, not '%s'\n", a.c_str(),
                         value.c_str());
            return 2;
          }
          (a == "--pitch"   ? pitch
           : a == "--tempo" ? tempo
                            : volume) = static_cast<std::int32_t>(*n);
        }
        continue;
      }
      if (a == "--samples") {
        printSamples = true;
        continue;
      }
      if (a == "--") {
        optionsDone = true;
        continue;
      }
    }
    units.push_back(a);
  }
  if (units.empty() || (!wavPath && !printSamples)) return usage();
  if (wavPath && wavPath->empty()) {
    std::fputs("mluvix render: -w needs a file name\n", stderr);
    return 2;
  }
  for (const std::string& u : units) {
    for (std::size_t at = 0;;) {
      const std::size_t space = u.find(' ', at);
      const std::string token = u.substr(at, space == std::string::npos ? space : space - at);
      if (const std::string why = tokenProblem(token); !why.empty()) {
        std::fprintf(stderr, "mluvix render: unit string '%s', token '%s': %s\n", u.c_str(),
                     token.c_str(), why.c_str());
        return 2;
      }
      if (space == std::string::npos) break;
      at = space + 1;
    }
  }

  EngineClient client;
  if (int rc = connectEngine(kVerb, client, voice.value_or("")); rc != 0) return rc;

  if (voice) {
    if (auto status = client.tools->SelectVoice(*voice); !status.ok())
      return fail(kVerb, "SelectVoice", status);
  }
  if (pitch) {
    if (auto status = client.app->SetPitch(*pitch); !status.ok())
      return fail(kVerb, "SetPitch", status);
  }
  if (tempo) {
    if (auto status = client.app->SetTempo(*tempo); !status.ok())
      return fail(kVerb, "SetTempo", status);
  }
  if (volume) {
    if (auto status = client.app->SetVolume(*volume); !status.ok())
      return fail(kVerb, "SetVolume", status);
  }

  std::vector<std::int16_t> all;
  std::vector<std::int16_t> word;
  for (const std::string& u : units) {
    word.clear();
    if (auto status = client.tools->RenderUnitString(platform::text::fromUtf8(u), word);
        !status.ok())
      return fail(kVerb, "RenderUnitString", status);
    if (printSamples) {
      std::string line;
      for (std::size_t k = 0; k < word.size(); ++k) {
        if (k) line += ' ';
        line += std::to_string(word[k]);
      }
      line += '\n';
      std::fputs(line.c_str(), stdout);
    }
    // The spare last element is never played.
    if (!word.empty()) all.insert(all.end(), word.begin(), word.end() - 1);
  }
  std::fflush(stdout);

  std::string why;
  if (wavPath && !platform::waveout::writeWaveFile(*wavPath, all, {}, &why)) {
    std::fprintf(stderr, "mluvix render: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

}  // namespace mluvix::tool
