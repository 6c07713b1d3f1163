// SPDX-License-Identifier: GPL-3.0-or-later
// The Czech names of single characters ("bé", "cé", "dvojvé"), so that a lone letter is
// spoken by its name rather than guessed at by the engine. One name per Windows-1250 code;
// a capital letter's name mostly ends in a space. The names are the shared table of
// platform/text/LetterNames.h, which the desktop speech module speaks too.
#pragma once

#include <QString>

namespace hadanka {

// Fills the table; called once while the game window loads. CharName works before it too.
void BuildCharacterNames();

// The name of the first character of text; "" for an empty text. A character that
// Windows-1250 cannot hold counts as "?", as the single-byte conversion makes it.
QString CharName(const QString& text);

}  // namespace hadanka
