// SPDX-License-Identifier: GPL-3.0-or-later
// Voice files and the in-memory sample database.
//
// Robustness of the loader (voice files are user data and may be damaged):
// - the .idx is parsed from a byte buffer; a record cut short by the end of the file (in its
//   length field, its name or its start/count fields) ends the index, the records before it
//   stay;
// - a unit record whose range Start .. Start+Count-1 does not lie inside the sample store is
//   skipped and counted: such a record (a wrong Start, a Count of 2^31 - 1, an index without
//   its sample file) would otherwise make a unit of whatever the store holds from Start on. A
//   later record of the same name is then the one found;
// - an empty .vce gives an empty store; an odd final byte is ignored;
// - both files are read through platform/files/InputFile.h: a FIFO, device or folder in their
//   place is refused at once, and neither is read past its limit (kMaxIndexBytes,
//   kMaxSampleBytes). What was refused is kept in the load report, and VoiceRefusal turns
//   it, and a voice that cannot speak Czech, into the reason the clients give.
#include "engine/voice/VoiceDatabase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/startup/DataFolders.h"
#include "platform/files/InputFile.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

// The whole file, or nothing with the reason added to `problem`.
std::string readVoiceFile(const std::filesystem::path& path, std::size_t maxBytes,
                          std::string& problem) {
  platform::files::InputFile file = platform::files::readInputFile(path.string(), maxBytes);
  if (file.ok()) return std::move(file.bytes);
  if (!problem.empty()) problem += "; ";
  problem += platform::files::describeInEnglish(path.string(), file, maxBytes);
  return {};
}

std::uint16_t readU16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

std::int32_t readI32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<std::uint8_t>(b[at + k]);
  return static_cast<std::int32_t>(v);
}

void applyParameter(VoiceParameters& params, std::u16string_view key, std::int32_t value) {
  constexpr std::int32_t lo = std::numeric_limits<std::int16_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int16_t>::max();
  if (key == u"pitch_deg") {
    params.PITCH_DEGRADATION = value;
  } else if (key == u"PITCHDN") {
    if (value >= lo && value <= hi) params.PITCHDN_SHIFT_TARGET = static_cast<std::int16_t>(value);
  } else if (key == u"PITCHUP") {
    if (value >= lo && value <= hi) params.PITCHUP_SHIFT_TARGET = static_cast<std::int16_t>(value);
  }
}

}  // namespace

void IndexUnits(VoiceDatabase& db) {
  db.firstByName.clear();
  // The trailing empty record is a free slot, not a unit: it is never found.
  std::size_t units = db.UnitIndex.size();
  if (units > 0 && db.UnitIndex.back().Name.empty() && db.UnitIndex.back().Count == 0) --units;
  const std::size_t searchable = std::min(units, kSearchableRecords);
  db.firstByName.reserve(searchable);
  for (std::size_t k = 0; k < searchable; ++k) {
    // emplace keeps the first record of a name.
    db.firstByName.emplace(db.UnitIndex[k].Name, static_cast<std::int32_t>(k));
  }
}

namespace {

// The sample store from the bytes of a .vce (an odd final byte is ignored).
void storeSamples(VoiceDatabase& db, std::string_view samples) {
  const std::size_t n = samples.size() / 2;
  db.SampleStore.resize(n);
  if constexpr (std::endian::native == std::endian::little) {
    if (n > 0) std::memcpy(db.SampleStore.data(), samples.data(), 2 * n);
  } else {
    for (std::size_t k = 0; k < n; ++k)
      db.SampleStore[k] = static_cast<std::int16_t>(readU16(samples, 2 * k));
  }
  db.SampleStore.shrink_to_fit();
}

// The unit index over the store already loaded, and the parameters the index defines.
void indexVoice(VoiceDatabase& db, VoiceParameters& params, std::string_view index) {
  db.UnitIndex.assign(1, UnitRecord{});
  db.loaded = VoiceLoadReport{};
  db.loaded.storeSamples = db.SampleStore.size();
  db.loadedFrom = VoiceFiles{};
  std::size_t records = 0;
  const auto storeSize = static_cast<std::int64_t>(db.SampleStore.size());
  std::size_t at = 0;
  while (index.size() - at >= 2) {
    const std::size_t nameLength = readU16(index, at);
    if (index.size() - at - 2 < nameLength + 8) break;  // record cut short: the index ends
    std::u16string name = platform::text::fromCp1250(index.substr(at + 2, nameLength));
    const std::int32_t start = readI32(index, at + 2 + nameLength);
    const std::int32_t count = readI32(index, at + 2 + nameLength + 4);
    at += 2 + nameLength + 8;
    if (count <= 0) {
      applyParameter(params, name, start);
    } else if (start < 0 || std::int64_t{start} + count > storeSize) {
      ++db.loaded.skippedRecords;
    } else {
      // Kept, though no lookup finds it: the voice is refused for such records.
      if (++records > kSearchableRecords) ++db.loaded.unsearchableRecords;
      UnitRecord& slot = db.UnitIndex.back();
      slot.Name = std::move(name);
      slot.Start = start;
      slot.Count = count;
      db.UnitIndex.emplace_back();
      ++db.loaded.units;
    }
  }
  IndexUnits(db);
}

}  // namespace

void LoadVoiceBytes(VoiceDatabase& db, VoiceParameters& params, std::string_view index,
                    std::string_view samples) {
  storeSamples(db, samples);
  indexVoice(db, params, index);
}

void LoadVoiceFiles(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& idx,
                    const std::filesystem::path& vce) {
  LoadVoiceFiles(db, params, VoiceFiles{idx, vce});
}

void LoadVoiceFiles(VoiceDatabase& db, VoiceParameters& params, const VoiceFiles& files) {
  std::string problem = files.refusal;
  if (problem.empty()) {
    // The samples first, and their bytes freed before the index is read.
    storeSamples(db, readVoiceFile(files.samples, kMaxSampleBytes, problem));
    indexVoice(db, params, readVoiceFile(files.index, kMaxIndexBytes, problem));
  } else {
    storeSamples(db, {});
    indexVoice(db, params, {});
  }
  db.loaded.fileProblem = std::move(problem);
  std::error_code ec;
  db.loadedFrom = VoiceFiles{std::filesystem::absolute(files.index, ec),
                             std::filesystem::absolute(files.samples, ec), files.refusal};
}

VoiceFiles VoiceFilesFor(const std::filesystem::path& enginePath, const std::string& pathOrName) {
  const std::filesystem::path p(pathOrName);
  // A bare name is a voice of the engine's data folder (or, for an older layout, beside it).
  std::filesystem::path base =
      p.has_parent_path() ? p
                          : VoiceFolderFor(enginePath, platform::text::fromUtf8(pathOrName)) / p;
  VoiceFiles files{base, base};
  files.index += ".idx";
  files.samples += ".vce";
  return files;
}

namespace {

// The folders a voice name is looked for in, in the order they are searched.
std::vector<std::filesystem::path> voiceFolders(const std::filesystem::path& enginePath) {
  std::vector<std::filesystem::path> folders{ShippedDataFolder(enginePath).lexically_normal()};
  const auto own = enginePath.lexically_normal();
  if (own != folders.front()) folders.push_back(own);
  return folders;
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const auto rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

std::string folderList(const std::vector<std::filesystem::path>& folders) {
  std::string list;
  for (std::size_t k = 0; k < folders.size(); ++k)
    list += (k == 0 ? "" : k + 1 == folders.size() ? " and " : ", ") + folders[k].string();
  return list;
}

}  // namespace

VoiceFiles VoiceFilesForName(const std::filesystem::path& enginePath, const std::string& name) {
  const std::vector<std::filesystem::path> folders = voiceFolders(enginePath);
  const std::string where = "voices are looked for in " + folderList(folders);
  const std::filesystem::path given(name);
  if (!given.has_parent_path()) {
    VoiceFiles files = VoiceFilesFor(enginePath, name);
    if (!VoiceFilesPresent(files)) files.refusal = "voice \"" + name + "\" not found: " + where;
    return files;
  }
  // A name with a folder part is taken only when it stays inside a voice folder (a voice
  // kept in a folder of its own below the data folder), however it is spelt.
  for (const auto& folder : folders) {
    const auto base = (given.is_absolute() ? given : folder / given).lexically_normal();
    if (isInside(base, folder)) return VoiceFilesFor(enginePath, base.string());
  }
  VoiceFiles refused{given, given};
  refused.index += ".idx";
  refused.samples += ".vce";
  refused.refusal =
      "voice \"" + name + "\" not found: a voice is named by its name alone, and " + where;
  return refused;
}

std::string VoiceDiagnostic(const VoiceDatabase& db) {
  const VoiceLoadReport& r = db.loaded;
  std::string line;
  if (r.skippedRecords > 0)
    line = std::to_string(r.skippedRecords) + " damaged unit records skipped (their samples lie " +
           "outside the " + std::to_string(r.storeSamples) + " samples of the .vce file)";
  if (r.units == 0) line += std::string(line.empty() ? "" : "; ") + "the voice has no units";
  return line;
}

const std::vector<std::u16string>& CzechLetterUnits() {
  static const std::vector<std::u16string> letters = {
      u"a", u"e", u"i", u"o", u"u", u"y", u"b", u"c", u"č", u"d", u"ď", u"f", u"g", u"h", u"j",
      u"k", u"l", u"m", u"n", u"ň", u"p", u"r", u"ř", u"s", u"š", u"t", u"ť", u"v", u"z", u"ž"};
  return letters;
}

std::string VoiceRefusal(const VoiceDatabase& db) {
  const VoiceLoadReport& r = db.loaded;
  if (!r.fileProblem.empty()) return r.fileProblem;
  const std::size_t records = r.units + r.skippedRecords;
  if (static_cast<double>(r.skippedRecords) > kMaxDamagedShare * static_cast<double>(records))
    return std::to_string(r.skippedRecords) + " of its " + std::to_string(records) +
           " unit records are damaged (more than " +
           std::to_string(static_cast<int>(kMaxDamagedShare * 100)) + " %)";
  if (r.units == 0) return "the voice has no units";
  if (r.unsearchableRecords > 0)
    return "the voice has " + std::to_string(r.units) + " unit records, more than the " +
           std::to_string(kSearchableRecords) + " the engine can search";
  std::string missing;
  for (const std::u16string& letter : CzechLetterUnits())
    if (!UnitExists(db, letter))
      missing += (missing.empty() ? "" : " ") + platform::text::toUtf8(letter);
  if (!missing.empty()) return "the voice lacks units that Czech needs: " + missing;
  return {};
}

void LoadVoice(VoiceDatabase& db, VoiceParameters& params, const std::filesystem::path& enginePath,
               std::u16string_view voiceName) {
  const std::string name = platform::text::toUtf8(voiceName);
  LoadVoiceFiles(db, params, enginePath / (name + ".idx"), enginePath / (name + ".vce"));
}

const UnitRecord* FindUnit(const VoiceDatabase& db, std::u16string_view name) {
  // Unit names are one to three letters (four with "!"), so the key stays in the small-string
  // buffer and the lookup does not allocate.
  const auto it = db.firstByName.find(std::u16string(name));
  if (it == db.firstByName.end()) return nullptr;
  return &db.UnitIndex[static_cast<std::size_t>(it->second)];
}

bool UnitExists(const VoiceDatabase& db, std::u16string_view name) {
  return FindUnit(db, name) != nullptr;
}

std::span<const std::int16_t> UnitSamples(const VoiceDatabase& db, std::u16string_view name) {
  // The built-in silence: 50 samples of 0.
  static constexpr std::int16_t kSilence[50] = {};
  const UnitRecord* unit = FindUnit(db, name);
  if (unit == nullptr) {
    if (name == u"-") return kSilence;
    return {};
  }
  // Clip Start .. Start + Count - 1 to the store, in 64 bits so that no sum overflows.
  const std::int64_t storeSize = static_cast<std::int64_t>(db.SampleStore.size());
  const std::int64_t first = std::clamp<std::int64_t>(unit->Start, 0, storeSize);
  const std::int64_t last =
      std::clamp<std::int64_t>(std::int64_t{unit->Start} + unit->Count, 0, storeSize);
  if (last <= first) return std::span<const std::int16_t>(db.SampleStore.data(), 0);
  return std::span<const std::int16_t>(db.SampleStore.data() + first,
                                       static_cast<std::size_t>(last - first));
}

void GetUnitSamples(const VoiceDatabase& db, std::u16string_view name, SampleSeq& dest) {
  if (FindUnit(db, name) == nullptr && name != u"-") return;
  const auto samples = UnitSamples(db, name);
  dest.assign(samples.begin(), samples.end());
  dest.push_back(0);
}

bool VoiceFilesPresent(const VoiceFiles& files) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(files.index, ec)) ||
         std::filesystem::exists(std::filesystem::symlink_status(files.samples, ec));
}

bool FileExists(const std::filesystem::path& path) {
  // A listing of a file name finds files only (links followed); folders and errors give false.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace mluvix
