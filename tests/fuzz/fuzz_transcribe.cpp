// SPDX-License-Identifier: GPL-3.0-or-later
// The unit string of a word: the input holds the voice's unit names, its pitch range, the
// punctuation class and tempo, and the word (UTF-8), read with and without its numbers. The output
// must keep the grammar's spacing: no leading, trailing or doubled space in what the transcription
// returns. Unit names with a space or a comma are left out of the voice: they cannot be written
// into a unit string at all, and the transcription emits a unit's name as the voice spells it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/frontend/WordUnits.h"
#include "platform/text/Text.h"

namespace {

// Layout: 4 bytes pitch range, 1 byte class, 2 bytes tempo, then names separated by '|'
// up to a NUL byte, then the word.
struct Input {
  std::int32_t pitchRange = 30;
  std::int32_t punctClass = 0;
  std::int16_t tempo = 0;
  std::string_view names;
  std::string_view word;
};

Input split(const std::uint8_t* data, std::size_t size) {
  Input in;
  if (size < 7) {
    in.word = std::string_view(reinterpret_cast<const char*>(data), size);
    return in;
  }
  std::memcpy(&in.pitchRange, data, 4);
  in.punctClass = data[4] % 5;
  std::memcpy(&in.tempo, data + 5, 2);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 7, size - 7);
  const std::size_t nul = rest.find('\0');
  in.names = rest.substr(0, nul);
  in.word = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  return in;
}

mluvix::Engine& engine() {
  static mluvix::Engine* e = [] {
    auto* created = new mluvix::Engine;
    mluvix::FillDecrementTable(created->frontend.decrements);
    mluvix::BuildNumeralTables(created->frontend.numerals);
    return created;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  mluvix::Engine& e = engine();
  e.voiceParams.PITCH_DEGRADATION = in.pitchRange;
  e.queue.Tempo = in.tempo;
  e.voice.UnitIndex.clear();
  std::size_t at = 0;
  while (at <= in.names.size()) {
    std::size_t bar = in.names.find('|', at);
    if (bar == std::string_view::npos) bar = in.names.size();
    const std::string_view name = in.names.substr(at, bar - at);
    if (name.find_first_of(" ,") == std::string_view::npos)
      e.voice.UnitIndex.push_back({platform::text::fromUtf8(name), 0, 1});
    at = bar + 1;
  }
  e.voice.UnitIndex.push_back({});
  mluvix::IndexUnits(e.voice);

  const std::u16string word = platform::text::fromUtf8(in.word);
  const std::u16string units =
      mluvix::TranscribeWord(e, word, static_cast<std::int16_t>(in.punctClass));
  if (!units.empty() &&
      (units.front() == u' ' || units.back() == u' ' || units.find(u"  ") != std::u16string::npos))
    __builtin_trap();
  (void)mluvix::WordUnitString(e, word, in.punctClass);
  // Letter-to-sound after the numbers are read out, as the word driver runs it.
  // Every digit run reads out now, however long.
  (void)mluvix::TranscribeWord(e, mluvix::ExpandNumbers(e.frontend.numerals, word),
                               static_cast<std::int16_t>(in.punctClass));
  return 0;
}
