// The verbs of mluvix-voice.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/voicebuild/VoiceFile.h"

namespace mluvix::voice {

struct BuildOptions {
  std::filesystem::path input;   // folder of recordings
  std::filesystem::path output;  // voice base path: OUT/N gives OUT/N.idx and OUT/N.vce
  double levelDb = -20;          // RMS of every vowel, dB below full scale
  std::optional<int> pitchDeg;   // default: scaled to the voice's pitch
  int jobs = 0;                  // 0: as many as the machine has, at most 8
  bool progress = true;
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
