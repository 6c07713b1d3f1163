// SPDX-License-Identifier: GPL-3.0-or-later
// The punctuation class of a cut word: what follows it, and so the pause and the phrase-end
// rule it gets. The values are the numbers the queue stores in PunctClass and the
// transcription takes.
#pragma once

#include <cstdint>

namespace mluvix {

enum class Punctuation : std::int32_t {
  None = 0,      // a separator, or the end of the text
  FullStop = 1,  // "." or ":"
  Question = 2,  // "?"
  Comma = 3,     // ","
};

constexpr std::int32_t code(Punctuation p) {
  return static_cast<std::int32_t>(p);
}

static_assert(code(Punctuation::None) == 0 && code(Punctuation::FullStop) == 1 &&
              code(Punctuation::Question) == 2 && code(Punctuation::Comma) == 3);

}  // namespace mluvix
