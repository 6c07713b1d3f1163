// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/VoiceSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/text/Text.h"

namespace mluvix::speechd {

namespace {

// Turns the text values of SET into a VoiceSettings and derives the engine's numbers and the
// time-scaling speed from it. applySetting stores one value at a time; the other functions are
// pure readings of the stored settings, so lines may come in any order. The rate is split in two:
// engineTempo takes the nearest whole tempo step, and timeScaleSpeed divides the wanted speed by
// what that step gives, which leaves the remainder for time-scaling.
bool parseLevel(std::string_view value, int& out) {
  int v = 0;
  const char* first = value.data();
  const char* last = value.data() + value.size();
  // from_chars accepts a minus sign but no plus sign, so "+50" needs its plus removed.
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, v);
  // The ptr check refuses trailing text such as "50%". out is written only after every check has
  // passed, which keeps the old setting on failure.
  if (ec != std::errc() || ptr != last || first == last || v < -100 || v > 100) return false;
  out = v;
  return true;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Level 37 at 0.1 per step is 3.7 and becomes 4.
std::int32_t scaled(int level, double perStep) {
  return static_cast<std::int32_t>(platform::text::roundHalfEven(level * perStep));
}

}  // namespace

bool applySetting(VoiceSettings& settings, std::string_view name, std::string_view value) {
  if (name == "rate") return parseLevel(value, settings.rate);
  if (name == "pitch") return parseLevel(value, settings.pitch);
  if (name == "volume") return parseLevel(value, settings.volume);
  // "NULL" puts a text setting back to its default; for the three numeric settings above it fails
  // to parse and returns false.
  const bool none = value == "NULL";
  if (name == "voice") {
    // Stored in lower case because engineVoice compares it with lower-case names.
    settings.voiceType = none ? "male1" : lowerAscii(value);
  } else if (name == "synthesis_voice") {
    settings.synthesisVoice = none ? "" : std::string(value);
  } else if (name == "spelling_mode") {
    settings.spelling = value == "on";
  } else if (name == "language") {
    settings.language = none ? "cs" : lowerAscii(value);
  }
  return true;
}

std::int32_t engineTempo(const VoiceSettings& settings) {
  return scaled(settings.rate, 0.1);
}

namespace {

// The engine's own speed at tempo -10 … 10 against tempo 0: the length of a Czech test
// paragraph (flowing speech, 9.5 s at tempo 0) at tempo 0 divided by its length at each tempo,
// measured with mluvix say. Tempo shortens the stretched parts of units and the pauses, so it
// is not a power law; odd tempos lie halfway.
constexpr std::array<double, 11> kEngineSpeedEvenTempo{0.774, 0.812, 0.849, 0.898, 0.945, 1.0,
                                                       1.061, 1.133, 1.213, 1.300, 1.361};

double engineSpeed(std::int32_t tempo) {
  tempo = std::clamp(tempo, -10, 10);
  // The table holds even tempos only, so entry 0 is tempo -10 and entry 5 is tempo 0. Tempo 3
  // gives 13 / 2 = 6 and is odd, so it takes the mean of entries 6 and 7: (1.061 + 1.133) / 2 =
  // 1.097. The highest odd tempo, 9, reads entries 9 and 10, the last one.
  const int low = (tempo + 10) / 2;
  if ((tempo + 10) % 2 == 0) return kEngineSpeedEvenTempo[static_cast<std::size_t>(low)];
  return (kEngineSpeedEvenTempo[static_cast<std::size_t>(low)] +
          kEngineSpeedEvenTempo[static_cast<std::size_t>(low + 1)]) /
         2;
}

}  // namespace

double speechSpeed(const VoiceSettings& settings) {
  const double r = settings.rate / 100.0;
  // The two bases differ so that each end reaches its own limit; both branches meet at 1 for rate
  // 0.
  return r >= 0 ? std::pow(3.0, r) : std::pow(0.45, -r);
}

double timeScaleSpeed(const VoiceSettings& settings) {
  if (settings.rate == 0) return 1.0;
  // Rate 50 wants 1.732; tempo 5 gives 1.173, so 1.477 is left. Rate 4 still rounds to tempo 0,
  // and the scaling carries the whole 1.045.
  return speechSpeed(settings) / engineSpeed(engineTempo(settings));
}

bool silent(const VoiceSettings& settings) {
  return settings.volume <= -100;
}

std::int32_t enginePitch(const VoiceSettings& settings) {
  return -scaled(settings.pitch, 0.1);
}

std::int32_t engineVolume(const VoiceSettings& settings) {
  return 10 + scaled(settings.volume, 0.1);
}

// A synthesis voice that matches none of the four names is not an error: the choice falls through
// to the voice type.
std::string engineVoice(const VoiceSettings& settings) {
  const std::string named = lowerAscii(settings.synthesisVoice);
  if (named == "male") return "Male";
  if (named == "female") return "Female";
  if (named == "child") return "Child";
  if (named == "male2") return "Male2";
  const std::string& type = settings.voiceType;
  if (type.starts_with("female") || type == "child_female") return "Female";
  if (type == "child_male") return "Child";
  if (type == "male2" || type == "male3") return "Male2";
  return "Male";
}

}  // namespace mluvix::speechd
