// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Voicing.h"

#include <utility>

namespace mluvix::dictgen {

namespace {

enum class Voicing { Neutral, Voiced, Voiceless };

struct Pair {
  std::u16string_view voiced;
  std::u16string_view voiceless;
};

// The paired obstruents; "v" (and "w", which the letter rules read as "v") and "h" are among
// them as targets only (see passesVoicingLeft).
constexpr Pair kPairs[] = {{u"b", u"p"}, {u"d", u"t"},  {u"ď", u"ť"}, {u"g", u"k"}, {u"z", u"s"},
                           {u"ž", u"š"}, {u"h", u"ch"}, {u"v", u"f"}, {u"w", u"f"}};
// Voiceless obstruents without a voiced letter: c, č, and the foreign spellings of c and š
// in names (Seitz, Kosz, Czerny), which are one sound each.
constexpr std::u16string_view kUnpairedVoiceless[] = {u"c", u"č", u"tz", u"sz", u"cz"};

const Pair* pairOf(std::u16string_view s, bool& isVoiced) {
  for (const Pair& p : kPairs) {
    if (s == p.voiced || s == p.voiceless) {
      isVoiced = s == p.voiced;
      return &p;
    }
  }
  return nullptr;
}

// "v", "w" and "h" (and "f" voiced to "v") do not voice what stands before them.
bool passesVoicingLeft(std::u16string_view heard) {
  return heard != u"v" && heard != u"w" && heard != u"h";
}

// The length of the segment at the start of rest: "ch" and the foreign digraphs are one.
std::size_t segmentLength(std::u16string_view rest) {
  const std::u16string_view two = rest.substr(0, 2);
  if (two == u"ch") return 2;
  for (auto u : kUnpairedVoiceless)
    if (u.size() == 2 && two == u) return 2;
  return 1;
}

}  // namespace

std::vector<Segment> VoiceSegments(std::u16string_view word) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::size_t len = segmentLength(word.substr(i));
    std::u16string s(word.substr(i, len));
    segments.push_back({s, s});
    i += len - 1;
  }
  if (word.size() <= 1) return segments;

  Voicing after = Voicing::Voiceless;  // the end of the word devoices
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    bool isVoiced = false;
    if (const Pair* p = pairOf(it->written, isVoiced)) {
      if (after == Voicing::Voiced) it->heard = p->voiced;
      if (after == Voicing::Voiceless) it->heard = p->voiceless;
      const bool nowVoiced = it->heard == p->voiced;
      if (!nowVoiced)
        after = Voicing::Voiceless;
      else
        after = passesVoicingLeft(it->heard) ? Voicing::Voiced : Voicing::Neutral;
      continue;
    }
    bool unpaired = false;
    for (auto u : kUnpairedVoiceless) unpaired = unpaired || it->written == u;
    after = unpaired ? Voicing::Voiceless : Voicing::Neutral;
  }
  return segments;
}

std::u16string RespellVoicing(std::u16string_view word) {
  std::u16string out;
  for (const Segment& s : VoiceSegments(word)) out += s.heard;
  return out;
}

}  // namespace mluvix::dictgen
