// SPDX-License-Identifier: GPL-3.0-or-later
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
  // Unit records past the first kSearchableRecords: never found by a lookup.
  std::size_t unsearchableRecords = 0;
  // Why a file of the voice was not read (English, naming the file), or why the voice was not
  // looked for at all (a name that is a path out of the voice folders). Empty when both were.
  std::string fileProblem;
};

// The two files of a voice. `refusal`, when set, says why no files were looked for (the
// name given is not a voice name): loading them gives an empty voice refused with it.
struct VoiceFiles {
  std::filesystem::path index;
  std::filesystem::path samples;
  std::string refusal = {};
  bool operator==(const VoiceFiles&) const = default;
};

// Only the first 32,767 unit records can be found: positions through the index are 16-bit.
inline constexpr std::size_t kSearchableRecords = 32767;
// Read limits of a voice's files. 32,767 records of a four-letter name take under 0.6 MB; an
// hour of samples at 22,050 Hz takes 159 MB (the shipped voices take 2.5 MB each).
inline constexpr std::size_t kMaxIndexBytes = 4u << 20;
inline constexpr std::size_t kMaxSampleBytes = 256u << 20;
// A voice that lost more than this share of its unit records to damage is refused: a few
// damaged records cost a few units (the transcription falls back to single letters), more
// mean the pair of files does not belong together.
inline constexpr double kMaxDamagedShare = 0.02;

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
// the index and the store, and any parameters the new index defines. Never throws: a file
// that is missing, not a regular file or larger than its limit counts as empty (and is named
// in `loaded.fileProblem`), a record cut short by the end of the .idx ends the index, and a
// unit record whose samples do not lie wholly inside the store is skipped (counted in
// `loaded`). VoiceRefusal then says whether the voice can be used.
void LoadVoice(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& enginePath,
               std::u16string_view voiceName);
void LoadVoiceFiles(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& idx,
                    const std::filesystem::path& vce);
void LoadVoiceFiles(VoiceDatabase& db, VoiceParameters& params, const VoiceFiles& files);
// The same from the files' contents.
void LoadVoiceBytes(VoiceDatabase& db, VoiceParameters& params, std::string_view index,
                    std::string_view samples);

// The files of the voice named `pathOrName`: PATH.idx and PATH.vce when it has a folder part,
// else NAME.idx and NAME.vce in the engine's data folder (VoiceFolderFor). For a caller that
// names files on purpose (MLUVIX_VOICE, the automation's SelectVoice).
VoiceFiles VoiceFilesFor(const std::filesystem::path& enginePath, const std::string& pathOrName);
// The files of the voice a setting names. A name is a name: one that reaches out of the voice
// folders (VoiceFoldersFor) is refused; one whose files are in none of them says where it was
// looked for.
VoiceFiles VoiceFilesForName(const std::filesystem::path& enginePath, const std::string& name);

// One line saying what is wrong with the voice loaded last (damaged records skipped, no units
// at all), or "" when nothing is.
std::string VoiceDiagnostic(const VoiceDatabase& db);

// Why the voice loaded last cannot speak Czech, or "" when it can: a file not read, no units,
// records past the searchable ones, more than kMaxDamagedShare of its records damaged, or a
// letter of CzechLetterUnits missing.
std::string VoiceRefusal(const VoiceDatabase& db);

// The units the transcription falls back to for every Czech letter: a pair (consonant +
// vowel) the voice lacks is spoken as its two letters, and "ě", long vowels, "ch", "x", "q"
// and "w" are spoken with these, so a voice without one of them cannot say every Czech word.
const std::vector<std::u16string>& CzechLetterUnits();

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
// Whether either file of the voice is there at all, as a file of any type (a FIFO or a device
// in its place is there, and refused when read).
bool VoiceFilesPresent(const VoiceFiles& files);

}  // namespace mluvix
