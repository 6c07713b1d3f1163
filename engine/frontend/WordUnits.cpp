// SPDX-License-Identifier: GPL-3.0-or-later
// The unit string of one cut word: number expansion, transcription and the pause that the
// word's punctuation and the tempo call for.
#include "engine/frontend/WordUnits.h"

#include <limits>

#include "engine/Engine.h"
#include "engine/frontend/Punctuation.h"
#include "platform/text/Text.h"

namespace mluvix {

std::u16string WordUnitString(Engine& engine, std::u16string_view word, std::int32_t punctClass,
                              const WordPlace& place) {
  // A class that does not fit the transcription's 16-bit argument leaves the units empty.
  std::u16string units;
  if (punctClass >= std::numeric_limits<std::int16_t>::min() &&
      punctClass <= std::numeric_limits<std::int16_t>::max()) {
    units = TranscribeWord(engine, ExpandNumbers(engine.frontend.numerals, word),
                           static_cast<std::int16_t>(punctClass), place);
  }

  std::int32_t pause = 0;
  if (!units.empty() && engine.queue.WordSeparation > 0) pause = engine.queue.WordSeparation;
  // 2 x Tempo is a 16-bit product: when it does not fit, that statement fails and the pause
  // stays as it was.
  const std::int32_t twiceTempo = 2 * std::int32_t{engine.queue.Tempo};
  const bool fits = twiceTempo >= std::numeric_limits<std::int16_t>::min() &&
                    twiceTempo <= std::numeric_limits<std::int16_t>::max();
  if (fits) {
    if (punctClass == code(Punctuation::FullStop) || punctClass == code(Punctuation::Question)) {
      pause = pause + 70 - twiceTempo;
    } else if (punctClass == code(Punctuation::Comma)) {
      pause = pause + 40 - twiceTempo;
    }
  }
  if (pause > 0) {
    units += u" -,";
    units += platform::text::plainNumber(pause);
    units += u",0";
  }
  return units;
}

}  // namespace mluvix
