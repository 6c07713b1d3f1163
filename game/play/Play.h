// SPDX-License-Identifier: GPL-3.0-or-later
// The play's helpers that stand apart from the window: how typed letters are compared and
// the random draws of the next word and of the hint.
#pragma once

#include <QString>

namespace hadanka {

// The text upper-cased; a text that is exactly one of the letters Á É Ě Í Ó Ú Ž Č Ď Ň Ř Š Ť
// becomes its base letter. Ů and Ý (and letters of other languages) keep their marks.
QString BaseLetter(const QString& text);
// Whether a typed character counts as the letter b: the same base letter.
bool IsSameLetter(const QString& a, const QString& b);

// The game's random generator. Reseeding mixes the game clock's current millisecond into
// the generator's state instead of starting it afresh, so that draws made within one
// millisecond (the hint's retries) still differ.
void Randomize();
// A uniform random fraction in [0, 1).
double RandomFraction();

}  // namespace hadanka
