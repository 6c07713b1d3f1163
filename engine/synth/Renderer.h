// SPDX-License-Identifier: GPL-3.0-or-later
// The PSOLA renderer: a unit string becomes the word's samples.
//
// Every unit token is fetched from the voice with its pitch marks and then repeated whole
// (units without marks), cut at its second mark (state 12) or re-timed and re-pitched by
// pitch-synchronous overlap-add, joined pitch-synchronously to the unit before it, shaped by
// its state code and scaled by Volume. The result of a unit string is a fixed sequence of
// samples: all arithmetic is double precision in the order the formulas are written, and every
// conversion to an integer rounds halves to even.
//
// Failures never leave the renderer: a statement whose value does not fit its integer type or
// that divides by zero is skipped alone (its target keeps what it held), positions outside a
// sequence read 0 and drop writes, and StopFlag abandons the word.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Samples.h"

namespace mluvix {

struct Engine;

struct RendererState {
  SampleSeq WordBuffer{0};
  // Entry 0 is a placeholder; entries 1.. are the synthesis marks of the unit last appended.
  std::vector<std::int32_t> PrevUnitMarks{0, 0};
  std::array<double, 31> EnvelopeTable{};
  // Called before each unit of RenderUnitString, ahead of the StopFlag test, so that a caller
  // (a test, a debugger) can watch the units go by or raise StopFlag in the middle of a word.
  std::function<void(Engine&)> beforeUnit;
  // Flowing speech: the end of the word rendered last, held back because the next word's first
  // unit is joined onto it; PrevUnitMarks then count from its first sample. Empty when nothing
  // is held.
  SampleSeq HeldTail{0};
  // Where the phrase began, relative to HeldTail's first sample (<= 0; 0 with nothing held).
  std::int64_t HeldOrigin = 0;

  // Working storage kept from unit to unit so that rendering allocates and zeroes nothing it
  // overwrites anyway: the grain buffer of the PSOLA path (its contents beyond the current
  // unit's written part are stale) and the window weights by grain length, filled on first use
  // ([0]: the half Hann of a unit's first grain, [1]: the Hann of the others).
  std::vector<std::int16_t> grains;
  std::array<std::vector<std::vector<double>>, 2> windows;
};

struct UnitToken {
  std::u16string name;
  double factor = 0;
  std::int32_t state = 0;
  std::int32_t pitch = 0;
};

// Longest sequence the renderer builds: ten minutes of samples. A step that would make a unit
// or a word longer fails like any other step that cannot be carried out, so that a hostile unit
// string (say "a,1e9") cannot exhaust memory.
inline constexpr std::int64_t kMaxRenderedSamples = 600LL * kSampleRate;
// Above this distance (samples) from the previous unit's last synthesis mark the new unit is
// simply appended; below it the two are crossfaded.
inline constexpr std::int64_t kJoinReach = 350;

// Tables, the transcription's decrement table, PrevUnitMarks and the voice-parameter defaults.
void InitRenderer(Engine& engine);
SampleSeq RenderUnitString(Engine& engine, std::u16string_view units);
// Flowing speech: renders a unit string onto the tail held back from the word before, so that
// its first unit is joined onto that word's last exactly as a unit inside a word is. Returns
// what no later join can change: with holdTail the samples from shortly before the last unit's
// joinable marks on stay held for the next word, without it everything held is returned.
// Consecutive calls return, in all, the samples of the words' unit strings rendered as one
// (for tokens that give all four fields, as the transcription writes them).
// StopFlag drops the held tail with the word.
SampleSeq RenderFlowingUnitString(Engine& engine, std::u16string_view units, bool holdTail);
// Forgets the held tail (speech stopped or replaced).
void DropHeldTail(Engine& engine);
// Renders one unit and appends it to WordBuffer. A PSOLA unit whose factor is -1 is rendered by
// the plain path and leaves factor 1 in the token.
void RenderUnit(Engine& engine, UnitToken& token);
SampleSeq SmoothFadeOut(const SampleSeq& segment);

}  // namespace mluvix
