// SPDX-License-Identifier: GPL-3.0-or-later
// Czech voicing assimilation as a Czech ear hears it, written as letters the engine's letter
// rules read right: a word is respelt so that every paired obstruent has the voicing it is
// spoken with.
//
//   - Final devoicing: before the end of the word a voiced obstruent is voiceless (dub -> dup,
//     vůz -> vůs, odpověď -> odpověť, hvozd -> hvost).
//   - Regressive voicing: before a voiced obstruent (b, d, ď, g, z, ž) a voiceless one becomes
//     voiced (kde -> gde, svatba -> svadba, prosba -> prozba, sbírka -> zbírka).
//   - Regressive devoicing: before any voiceless obstruent (p, t, ť, k, s, š, ch, f, c, č) a
//     voiced one becomes voiceless (babka -> bapka, obchod -> opchot, vtip -> ftip,
//     nejhezčí -> nejhesčí, podstata -> potstata).
//   - "v" (and "w") and "h" take the voicing of what follows but pass none to the left (svatý,
//     tvůj, shoda keep their s and t); "c" and "č" have no voiced letter and keep theirs, as
//     do the foreign spellings "tz", "sz", "cz" of names (one sound each).
//   - The voicing of a cluster is decided by its last obstruent, right to left, so that a
//     cluster agrees throughout (leckdo: k -> g before d).
// Words of one letter (the prepositions v, z, k, s) are left alone: they join the next word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mluvix::dictgen {

// One sound of a written word: a letter, "ch" or a foreign digraph; `written` is its spelling in
// the word, `heard` its respelling (equal when voicing does not change it).
struct Segment {
  std::u16string written;
  std::u16string heard;
};

// The word (lower case) cut into segments, with the voicing rules above applied.
std::vector<Segment> VoiceSegments(std::u16string_view word);

// The respelt word: the heard spelling of every segment.
std::u16string RespellVoicing(std::u16string_view word);

}  // namespace mluvix::dictgen
