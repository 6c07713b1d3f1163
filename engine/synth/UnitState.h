// SPDX-License-Identifier: GPL-3.0-or-later
// The state code of a unit token (its third field): how the renderer joins the unit to the
// one before it and how it shapes the unit's amplitude. The values are the numbers stored in
// unit strings.
#pragma once

#include <cstdint>

namespace mluvix {

enum class UnitState : std::int32_t {
  Joined = 0,            // crossfaded into the unit before, left as it is
  Enveloped = 1,         // not joined; rises over its first tenth and falls over its last fifth
  FadeIn = 2,            // not joined; rises over its first fifth
  FadeOut = 3,           // joined; falls over its last fifth
  QuestionEnd = 10,      // joined, its pitch rising across it (the last vowel before "?")
  SmoothFadeOut = 11,    // joined, its pitch falling; its last quarter fades out smoothed
  CutAtSecondMark = 12,  // a stop: ends at its second pitch mark, faded out towards it
};

constexpr std::int32_t code(UnitState s) {
  return static_cast<std::int32_t>(s);
}

// Unit strings store these numbers; renumbering a state would change every stored string.
static_assert(code(UnitState::Joined) == 0 && code(UnitState::Enveloped) == 1 &&
              code(UnitState::FadeIn) == 2 && code(UnitState::FadeOut) == 3 &&
              code(UnitState::QuestionEnd) == 10 && code(UnitState::SmoothFadeOut) == 11 &&
              code(UnitState::CutAtSecondMark) == 12);

}  // namespace mluvix
