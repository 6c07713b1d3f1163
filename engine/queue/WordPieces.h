// SPDX-License-Identifier: GPL-3.0-or-later
// Long words are rendered piece by piece, one piece a pipeline pass, so that no word holds the
// engine thread for long and no rendering grows without bound (a text of 32,767 letters with
// no blank is one word of several minutes of sound).
//
// The bound: a piece has at most kMaxPieceUnits unit tokens, about 8 s of speech at tempo 0,
// which renders in some 20 ms on a desktop core, well inside the 50 ms tick (bench/audio
// prints the slowest piece). No Czech word comes near it (the longest have some 20 units) nor
// does any number the front end reads (at most about 60). A longer word is split before a
// unit that the renderer never joins to the one before it (an unvoiced unit without pitch
// marks, or a unit whose state starts it afresh): the pieces then follow each other
// sample for sample as the whole word would have, so a listener loses nothing. Only a stretch
// of kMaxPieceUnits units without one such unit is cut at the bound, losing one crossfade.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mluvix {

struct Engine;

inline constexpr std::size_t kMaxPieceUnits = 80;

// The first piece of a word's unit string; `rest` receives what follows it (empty when the
// whole string is one piece). The split never falls inside a token.
std::u16string FirstPiece(const Engine& engine, std::u16string_view units, std::u16string& rest);

}  // namespace mluvix
