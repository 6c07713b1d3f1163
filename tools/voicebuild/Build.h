// SPDX-License-Identifier: GPL-3.0-or-later
// The verbs of mluvix-voice.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/voicebuild/VoiceFile.h"

namespace mluvix::voice {

inline constexpr double kDefaultVoiceLevelDb = -17.8;

struct BuildOptions {
  std::filesystem::path input;   // folder of recordings
  std::filesystem::path output;  // voice base path: OUT/N gives OUT/N.idx and OUT/N.vce
  // Active speech level of all units together, dB full scale. Chosen so that both default
  // voices, rendered by `mluvix say` at the engine's default volume, sit as loud as the
  // English voice of espeak-ng that the game speaks with (docs/voice.md).
  double levelDb = kDefaultVoiceLevelDb;
  // Level every vowel to the same loudness first, consonants alone by the median gain (which
  // keeps their balance with the vowels); false keeps every unit as the source balanced it.
  bool levelEachVowel = true;
  std::optional<int> pitchDeg;  // default: scaled to the voice's pitch
  int jobs = 0;                 // 0: as many as the machine has, at most 8
  bool progress = true;
  // Use X.pm beside X.wav (the marks Festival synthesised it with) instead of the epoch
  // detector; false measures the detector on Festival's recordings.
  bool useKnownMarks = true;
};

struct BuildReport {
  std::size_t units = 0, marked = 0, samples = 0, bytes = 0;
  double periodSamples = 0;
  VoiceParams params;
  std::vector<std::string> problems;  // per unit, "name: problem"
};

// Builds a voice from a folder of recordings; writes progress and notes to log.
BuildReport BuildVoice(const BuildOptions& opt, std::ostream& log);

// Lists a voice; returns the number of problems found (missing inventory units included).
int ShowVoiceInfo(const std::filesystem::path& base, bool listUnits, std::ostream& out);

}  // namespace mluvix::voice
