// Voice files and the in-memory sample database.
//
// A voice N is N.idx (unit index and voice parameters) and N.vce (raw 16-bit samples) in the
// engine's folder. Lookups keep first-match, exact and case-sensitive semantics.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Samples.h"

namespace mluvix {

// Set to their defaults by InitRenderer, overridden by a voice that defines them.
struct VoiceParameters {
  std::int32_t PITCH_DEGRADATION = 30;
  std::int16_t PITCHDN_SHIFT_TARGET = 10;
  std::int16_t PITCHUP_SHIFT_TARGET = 20;
};

struct UnitRecord {
  std::u16string Name;
  std::int32_t Start = 0;
  std::int32_t Count = 0;
};

// What the last load found: the unit records kept and the records skipped because their
// samples do not lie inside the sample store (a damaged or mismatched pair of files).
struct VoiceLoadReport {
  std::size_t units = 0;
  std::size_t skippedRecords = 0;
  std::size_t storeSamples = 0;
};

// The two files of a voice.
struct VoiceFiles {
  std::filesystem::path index;
  std::filesystem::path samples;
  bool operator==(const VoiceFiles&) const = default;
};

struct VoiceDatabase {
  // Unit records in file order followed by one empty record.
  std::vector<UnitRecord> UnitIndex{UnitRecord{}};
  std::vector<std::int16_t> SampleStore;
  // Name -> index of its first record in UnitIndex (searchable records only).
  std::unordered_map<std::u16string, std::int32_t> firstByName;
  VoiceLoadReport loaded;
  VoiceFiles loadedFrom;  // absolute paths of the files loaded last (empty for bytes)
};

// Loads N.idx and N.vce from the engine folder (LoadVoice) or from explicit files. Replaces
// the index and the store, and any parameters the new index defines. Never fails: a missing
// file counts as empty, a record cut short by the end of the .idx ends the index, and a unit
// record whose samples do not lie wholly inside the store is skipped (counted in `loaded`).
void LoadVoice(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& enginePath,
               std::u16string_view voiceName);
void LoadVoiceFiles(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& idx,
                    const std::filesystem::path& vce);
// The same from the files' contents.
void LoadVoiceBytes(VoiceDatabase& db, VoiceParameters& params, std::string_view index,
                    std::string_view samples);

// The files of the voice named `pathOrName`: PATH.idx and PATH.vce when it has a folder part,
// else NAME.idx and NAME.vce in the engine's data folder (VoiceFolderFor).
VoiceFiles VoiceFilesFor(const std::filesystem::path& enginePath, const std::string& pathOrName);

// One line saying what is wrong with the voice loaded last (damaged records skipped, no units
// at all), or "" when nothing is.
std::string VoiceDiagnostic(const VoiceDatabase& db);

// Rebuilds firstByName from UnitIndex (LoadVoiceFiles does this; for voices built in memory).
void IndexUnits(VoiceDatabase& db);

// The first searchable record of exactly that name, or null. Records past the first 32,767
// are never found, nor is the trailing empty record.
const UnitRecord* FindUnit(const VoiceDatabase& db, std::u16string_view name);
bool UnitExists(const VoiceDatabase& db, std::u16string_view name);
// The first record named name: dest becomes its Count samples followed by 0, clipped to the
// part of the record's range that lies inside the sample store. No record and the
// name "-": 51 zeros (the built-in silence). No record otherwise: dest is left as it was.
void GetUnitSamples(const VoiceDatabase& db, std::u16string_view name, SampleSeq& dest);
// The same samples read in place (without the trailing 0): the record's range clipped to the
// store, 50 zeros for a missing "-", nothing for any other missing name. Valid until the next
// voice is loaded.
std::span<const std::int16_t> UnitSamples(const VoiceDatabase& db, std::u16string_view name);

bool FileExists(const std::filesystem::path& path);

}  // namespace mluvix
