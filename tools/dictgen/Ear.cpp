// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Ear.h"

#include <utility>

#include "engine/frontend/Transcribe.h"

namespace mluvix::dictgen {

Ear::Ear(DictionaryTable dictionary) {
  FillDecrementTable(engine_.frontend.decrements);
  BuildNumeralTables(engine_.frontend.numerals);
  IndexUnits(engine_.voice);  // no units: every letter is its own unit
  engine_.frontend.dictionary = std::move(dictionary);
}

// The dictionary given to the constructor takes part in the reading, so an Ear with other lines
// can hear the same word differently.
std::u16string Ear::Hear(std::u16string_view word) {
  return HeardUnits(TranscribeWord(engine_, word, 0));
}

// A token's name ends at its first comma: "k,5 -,9 d" gives "kd". Doubled spaces make empty
// tokens, which add nothing.
std::u16string HeardUnits(std::u16string_view units) {
  std::u16string heard;
  std::size_t at = 0;
  while (at < units.size()) {
    std::size_t end = units.find(u' ', at);
    if (end == std::u16string_view::npos) end = units.size();
    const std::u16string_view token = units.substr(at, end - at);
    const std::u16string_view name = token.substr(0, token.find(u','));
    if (name != u"-") heard += name;
    at = end + 1;
  }
  return heard;
}

}  // namespace mluvix::dictgen
