// SPDX-License-Identifier: GPL-3.0-or-later
// One recording becomes one unit: trimmed, pitch-marked and measured. The loudness of all
// units is levelled afterwards (LevelUnits), when every vowel has been measured.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/Epochs.h"
#include "tools/voicebuild/Inventory.h"
#include "tools/voicebuild/VoiceFile.h"

namespace mluvix::voice {

inline constexpr int kVoiceRate = 22050;

// A unit's label file (X.lab beside X.wav): lines "key value", keys name (UTF-8), begin,
// split (the consonant-vowel boundary) and end, times in seconds. Every key is optional.
struct Labels {
  std::u16string name;
  std::optional<double> begin, split, end;
};
Labels ReadLabels(const std::filesystem::path& path);  // missing file: no labels
void WriteLabels(const std::filesystem::path& path, const Labels& labels);

struct AnalysedUnit {
  std::u16string name;
  UnitKind kind = UnitKind::Unmarked;
  std::vector<double> samples;  // 22,050 Hz, trimmed
  std::vector<int> marks;       // ascending positions in samples
  int split = -1;               // index of the split mark, -1 for none
  double period = 0;            // median pitch period, samples
  double vowelRms = 0;          // level of the part of the vowel a short vowel keeps, 0 for none
  double steadyRms = 0;         // level of the vowel's steady middle, 0 for none
  // A consonant alone recorded between vowels: the level of the louder neighbour's steady
  // part (0 when it has none, e.g. after a pause), so that it keeps its balance with them.
  double neighbourRms = 0;
  std::vector<std::string> notes;
};

// `knownMarks`: the pitch marks the recording was synthesised with (seconds from its start,
// as Festival writes them into X.pm). When given they are used instead of the epoch detector,
// which is kept for people's own recordings.
AnalysedUnit AnalyseUnit(const Recording& rec, const Labels& labels, UnitKind kind,
                         bool voicedOnset, const EpochOptions& opt = {},
                         const std::vector<double>& knownMarks = {});

// Evenly spaced marks over the whole unit, `period` samples apart (a voiced consonant whose
// voicing is too weak to find: it then still overlap-adds back to its recording).
void MarkEvenly(AnalysedUnit& unit, double period);

// Scales every unit so that its vowel reaches `targetRms` (full scale 1). A consonant recorded
// between vowels is scaled as a vowel there would be, so that it stands to the vowels as in
// the source; other units without a vowel take the median gain of those with one. Returns
// the gains.
std::vector<double> LevelUnits(std::vector<AnalysedUnit>& units, double targetRms);

// One gain for the whole voice, so that its units taken together reach the active speech
// level `targetDb` (dB full scale): the balance between its units stays as it was. Returns
// the gain.
double LevelVoice(std::vector<AnalysedUnit>& units, double targetDb);

// Fades, 16-bit conversion and the mark list with the split mark negative.
BuiltUnit FinishUnit(const AnalysedUnit& unit);

// The problems the renderer would have with a unit (empty when none). `kind` is the unit's
// inventory kind.
std::vector<std::string> CheckUnit(const BuiltUnit& unit, UnitKind kind);

}  // namespace mluvix::voice
