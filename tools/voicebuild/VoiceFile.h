// SPDX-License-Identifier: GPL-3.0-or-later
// A voice as the builder holds it, and its two files: N.idx (records of a 16-bit name length,
// the name in Windows-1250, a 32-bit start and a 32-bit count, little-endian, no header) and
// N.vce (the 16-bit little-endian samples of every unit, then the pitch marks of each voiced
// unit, which the record "!" + name points to).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mluvix::voice {

struct BuiltUnit {
  std::u16string name;
  std::vector<std::int16_t> samples;
  // Positions within the unit; the split mark is stored negative. Empty: no "!" record.
  std::vector<std::int16_t> marks;
};

struct VoiceParams {
  std::int32_t pitchDeg = 30;
  std::int32_t pitchDn = 10;
  std::int32_t pitchUp = 20;
};

struct BuiltVoice {
  std::vector<BuiltUnit> units;
  VoiceParams params;
  // Parameters found in a file read back; false for those the .idx does not set.
  bool hasPitchDeg = true, hasPitchDn = true, hasPitchUp = true;
};

// Writes base + ".idx" and base + ".vce". Throws std::runtime_error when a file cannot be
// written or a unit cannot be stored (more than 32,767 samples, or a name Windows-1250 lacks).
void WriteVoice(const BuiltVoice& voice, const std::filesystem::path& base);
// Reads a voice back: unit records with their "!" marks attached. Throws when the .idx is
// missing; a damaged record ends the index.
BuiltVoice ReadVoice(const std::filesystem::path& base);

// base + ".idx" / ".vce" (base may itself end in ".idx").
std::filesystem::path IndexPath(const std::filesystem::path& base);
std::filesystem::path SamplePath(const std::filesystem::path& base);

}  // namespace mluvix::voice
