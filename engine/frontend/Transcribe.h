// SPDX-License-Identifier: GPL-3.0-or-later
// Letter-to-sound transcription: one word of Czech or Slovak text becomes a unit string of
// recorded units with length factor, state code and pitch offset.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mluvix {

struct Engine;

// Cells (p, L), both 1-based, p <= L <= 12; index [p - 1][L - 1].
using DecrementTable = std::array<std::array<double, 12>, 12>;

void FillDecrementTable(DecrementTable& table);
double PositionDecrement(const DecrementTable& table, std::int32_t L, std::int32_t p);

// True when the lower-cased text is empty or a contiguous part of "aeuioáéíóúůýyěôä".
bool IsVowel(std::u16string_view text);
// A long vowel as the unit's last letter becomes short (true); anything else stays (false).
// "ý" becomes "y" after exactly "t", "d" or "n", otherwise "i".
bool ShortenLongVowel(std::u16string& unit);
std::u16string AssimilateWord(std::u16string_view word);

// Where a word stands in its phrase. The default is the described rendering: every word a whole
// utterance, faded in and out, its pitch falling across the word. Flowing, a word inside a
// phrase (words with no punctuation between them) is transcribed as part of it: the fades and
// the phrase-end rule only where the phrase opens or closes, and the pitch falls across the
// phrase, this word covering [pitchFrom, pitchFrom + pitchSpan) of it.
struct WordPlace {
  bool flowing = false;
  bool opensPhrase = true;
  bool closesPhrase = true;
  double pitchFrom = 0;
  double pitchSpan = 1;
};

// A flowing word's place from letter counts: those of the phrase before the word, of the word
// and of the rest of the phrase. Punctuation after the word, or no letters after it, closes it.
WordPlace PlaceInPhrase(std::int32_t lettersBefore, std::int32_t letters, std::int32_t lettersAfter,
                        std::int32_t punctClass);

// Reads the dictionary, the voice's inventory, the decrement table, PITCH_DEGRADATION and
// StopFlag from the engine. Returns "" when interrupted or when the word yields no units.
std::u16string TranscribeWord(Engine& engine, std::u16string_view word, std::int16_t punctClass,
                              const WordPlace& place = {});

// A factor in the unit-string number form: 0.3 -> ".3", 0.27 -> ".27", 1 -> "1", 10 -> "10".
std::u16string FormatFactor(double factor);

}  // namespace mluvix
