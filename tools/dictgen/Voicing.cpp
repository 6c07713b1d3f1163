#include "tools/dictgen/Voicing.h"

#include <utility>

namespace mluvix::dictgen {

namespace {

enum class Voicing { Neutral, Voiced, Voiceless };

struct Pair {
  std::u16string_view voiced;
  std::u16string_view voiceless;
};

// The paired obstruents; "v" and "h" are among them as targets only (see isTrigger).
constexpr Pair kPairs[] = {{u"b", u"p"}, {u"d", u"t"}, {u"ď", u"ť"},  {u"g", u"k"},
                           {u"z", u"s"}, {u"ž", u"š"}, {u"h", u"ch"}, {u"v", u"f"}};
// Voiceless obstruents without a voiced letter.
constexpr std::u16string_view kUnpairedVoiceless[] = {u"c", u"č"};

const Pair* pairOf(std::u16string_view s, bool& isVoiced) {
  for (const Pair& p : kPairs) {
    if (s == p.voiced || s == p.voiceless) {
      isVoiced = s == p.voiced;
      return &p;
    }
  }
  return nullptr;
}

// "v" and "h" (and "f" voiced to "v") do not voice what stands before them.
bool passesVoicingLeft(std::u16string_view heard) {
  return heard != u"v" && heard != u"h";
}

}  // namespace

std::vector<Segment> VoiceSegments(std::u16string_view word) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::size_t len = (word[i] == u'c' && i + 1 < word.size() && word[i + 1] == u'h') ? 2 : 1;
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
