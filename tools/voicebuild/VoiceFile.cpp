// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/VoiceFile.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "platform/files/OutputFile.h"
#include "platform/text/Text.h"

namespace mluvix::voice {

namespace {

// Turns a BuiltVoice into the bytes of its two files and back. WriteVoice composes both files in
// memory through the put helpers, counting positions in 16-bit samples rather than bytes, and
// touches the disk only once every unit has been accepted. ReadVoice walks the index record by
// record, cuts each unit or mark list out of the sample store and joins the two by name at the
// end. Both derive their paths from the base with .idx or .vce removed, so either file's name
// serves as the base; any other extension stays part of the name.
std::filesystem::path stem(const std::filesystem::path& base) {
  const auto ext = base.extension();
  if (ext == ".idx" || ext == ".vce") return base.parent_path() / base.stem();
  return base;
}

void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void putI32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
}

// Every character is checked before the conversion, so a name that Windows-1250 lacks throws
// instead of being stored altered. The length counts converted bytes: "PITCHUP" makes a record of
// 2 + 7 + 8 = 17 bytes.
void putRecord(std::string& out, std::u16string_view name, std::int32_t start, std::int32_t count) {
  for (char16_t c : name) {
    if (!platform::text::cp1250Code(c)) {
      throw std::runtime_error("unit name not writable in Windows-1250: " +
                               platform::text::toUtf8(name));
    }
  }
  const std::string bytes = platform::text::toCp1250(name);
  putU16(out, static_cast<std::uint16_t>(bytes.size()));
  out += bytes;
  putI32(out, start);
  putI32(out, count);
}

// Also stores mark lists. The cast keeps the bits of a negative value: a split mark of -300
// becomes 0xFED4, written as D4 FE, and ReadVoice casts it back.
void putSamples(std::string& out, const std::vector<std::int16_t>& s) {
  for (std::int16_t v : s) putU16(out, static_cast<std::uint16_t>(v));
}

}  // namespace

std::filesystem::path IndexPath(const std::filesystem::path& base) {
  return stem(base).string() + ".idx";
}
std::filesystem::path SamplePath(const std::filesystem::path& base) {
  return stem(base).string() + ".vce";
}

void WriteVoice(const BuiltVoice& voice, const std::filesystem::path& base) {
  std::string idx, vce;
  std::int32_t at = 0;
  // Samples of all units first, then all mark lists: a unit's samples are one block.
  std::vector<std::int32_t> starts;
  for (const BuiltUnit& u : voice.units) {
    // Marks are 16-bit positions whose sign is taken by the split mark, so the limit keeps every
    // position in a unit, at most 32766, storable.
    if (u.samples.empty() || u.samples.size() > 32767) {
      throw std::runtime_error("unit " + platform::text::toUtf8(u.name) +
                               " must hold 1 to 32767 samples");
    }
    starts.push_back(at);
    putSamples(vce, u.samples);
    at += static_cast<std::int32_t>(u.samples.size());
  }
  for (std::size_t k = 0; k < voice.units.size(); ++k) {
    const BuiltUnit& u = voice.units[k];
    putRecord(idx, u.name, starts[k], static_cast<std::int32_t>(u.samples.size()));
  }
  // `at` runs on from the last sample: units of 100 and 50 samples start at 0 and 100, and the
  // first mark list at 150.
  for (const BuiltUnit& u : voice.units) {
    if (u.marks.empty()) continue;
    putRecord(idx, u"!" + u.name, at, static_cast<std::int32_t>(u.marks.size()));
    putSamples(vce, u.marks);
    at += static_cast<std::int32_t>(u.marks.size());
  }
  // The value sits in the start field; the count of 0 is what tells ReadVoice that this is no
  // unit.
  putRecord(idx, u"pitch_deg", voice.params.pitchDeg, 0);
  putRecord(idx, u"PITCHDN", voice.params.pitchDn, 0);
  putRecord(idx, u"PITCHUP", voice.params.pitchUp, 0);

  // A reader never sees half a file: the engine may be loading the voice right now.
  auto write = [](const std::filesystem::path& p, const std::string& bytes) {
    std::string error;
    if (!platform::files::writeWholeFile(p.string(), bytes, &error))
      throw std::runtime_error(error);
  };
  if (!stem(base).parent_path().empty())
    std::filesystem::create_directories(stem(base).parent_path());
  // The samples go first, so that a new voice has no index before the samples it points to.
  write(SamplePath(base), vce);
  write(IndexPath(base), idx);
}

BuiltVoice ReadVoice(const std::filesystem::path& base) {
  std::ifstream in(IndexPath(base), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + IndexPath(base).string());
  const std::string idx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ifstream vin(SamplePath(base), std::ios::binary);
  const std::string vce((std::istreambuf_iterator<char>(vin)), std::istreambuf_iterator<char>());
  const std::size_t storeSize = vce.size() / 2;
  auto sampleAt = [&](std::size_t k) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(vce[2 * k]) |
                                     (static_cast<std::uint8_t>(vce[2 * k + 1]) << 8));
  };
  // The 64-bit counter keeps start + count from overflowing. Positions outside the store are
  // skipped, so a record reaching past the end yields a shorter list.
  auto slice = [&](std::int32_t start, std::int32_t count) {
    std::vector<std::int16_t> s;
    for (std::int64_t k = start; k < static_cast<std::int64_t>(start) + count; ++k) {
      if (k >= 0 && static_cast<std::size_t>(k) < storeSize) s.push_back(sampleAt(k));
    }
    return s;
  };

  BuiltVoice voice;
  // BuiltVoice starts with these flags true, for voices made by the builder; here each has to be
  // earned by a record. A parameter without one keeps its default value.
  voice.hasPitchDeg = voice.hasPitchDn = voice.hasPitchUp = false;
  std::map<std::u16string, std::vector<std::int16_t>> marks;
  std::size_t at = 0;
  while (at + 2 <= idx.size()) {
    const std::size_t len = static_cast<std::uint8_t>(idx[at]) |
                            (static_cast<std::size_t>(static_cast<std::uint8_t>(idx[at + 1])) << 8);
    if (at + 2 + len + 8 > idx.size()) break;
    const std::u16string name = platform::text::fromCp1250(idx.substr(at + 2, len));
    std::int32_t fields[2];
    for (int f = 0; f < 2; ++f) {
      std::uint32_t v = 0;
      for (int k = 3; k >= 0; --k) {
        v = (v << 8) | static_cast<std::uint8_t>(idx[at + 2 + len + 4 * f + k]);
      }
      fields[f] = static_cast<std::int32_t>(v);
    }
    at += 2 + len + 8;
    const std::int32_t start = fields[0], count = fields[1];
    if (count <= 0) {
      if (name == u"pitch_deg") voice.params.pitchDeg = start, voice.hasPitchDeg = true;
      if (name == u"PITCHDN") voice.params.pitchDn = start, voice.hasPitchDn = true;
      if (name == u"PITCHUP") voice.params.pitchUp = start, voice.hasPitchUp = true;
    } else if (!name.empty() && name[0] == u'!') {
      // emplace keeps the first list when a name occurs twice.
      marks.emplace(name.substr(1), slice(start, count));
    } else {
      voice.units.push_back(BuiltUnit{name, slice(start, count), {}});
    }
  }
  // Joining after the whole index is read makes the order of unit and mark records irrelevant.
  for (BuiltUnit& u : voice.units) {
    auto it = marks.find(u.name);
    if (it != marks.end()) u.marks = it->second;
  }
  return voice;
}

}  // namespace mluvix::voice
