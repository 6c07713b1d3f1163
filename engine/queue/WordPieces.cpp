// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/queue/WordPieces.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

// Token fields: name, factor, state, pitch.
std::vector<std::u16string_view> fieldsOf(std::u16string_view token) {
  std::vector<std::u16string_view> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t comma = token.find(u',', begin);
    fields.push_back(
        token.substr(begin, comma == std::u16string_view::npos ? comma : comma - begin));
    if (comma == std::u16string_view::npos) return fields;
    begin = comma + 1;
  }
}

// Whether a piece may start with this token and render as it would inside the word: it sets
// every field itself (a token with fewer fields takes the rest from the one before it), the
// renderer does not join it to the unit before (state 1 or 2, or a unit without pitch marks,
// rendered by repetition), and the unit after it joins it as it would inside the word: the
// renderer crossfades a unit into the one before only when that one's last pitch mark lies
// within kJoinReach samples of the word's end, and after a unit without marks the mark counts
// as the word's first sample, so such a unit of at least kJoinReach samples, played at least
// once, ends every join.
bool startsAfresh(const Engine& engine, std::u16string_view token) {
  const auto fields = fieldsOf(token);
  if (fields.size() < 4 || fields[0].empty()) return false;
  const double state = platform::text::leadingNumber(fields[2]);
  if (state == 1 || state == 2) return true;
  const std::u16string name(fields[0]);
  const UnitRecord* marks = FindUnit(engine.voice, u"!" + name);
  if (marks != nullptr && marks->Count != 0) return false;
  const UnitRecord* unit = FindUnit(engine.voice, name);
  return unit != nullptr && unit->Count >= kJoinReach &&
         platform::text::leadingNumber(fields[1]) >= 1;
}

}  // namespace

std::u16string FirstPiece(const Engine& engine, std::u16string_view units, std::u16string& rest) {
  rest.clear();
  // Every word of ordinary length is whole: counted before anything is allocated, since this
  // runs for every word the engine renders.
  if (std::count(units.begin(), units.end(), u' ') < static_cast<std::ptrdiff_t>(kMaxPieceUnits))
    return std::u16string(units);
  // Token starts, up to two past the bound (the end of the token at the bound).
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < units.size() && starts.size() < kMaxPieceUnits + 2; ++i)
    if (units[i] == u' ') starts.push_back(i + 1);

  // The last clean start in the second half of the bound, else the bound itself.
  std::size_t split = kMaxPieceUnits;
  for (std::size_t k = kMaxPieceUnits; k > kMaxPieceUnits / 2; --k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : units.size();
    if (startsAfresh(engine, units.substr(starts[k], end - starts[k]))) {
      split = k;
      break;
    }
  }
  rest.assign(units.substr(starts[split]));
  return std::u16string(units.substr(0, starts[split] - 1));  // without the separating space
}

}  // namespace mluvix
