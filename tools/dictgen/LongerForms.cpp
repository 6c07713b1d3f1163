#include "tools/dictgen/LongerForms.h"

#include <algorithm>
#include <unordered_set>

#include "game/play/SpellingHints.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Sources.h"

namespace mluvix::dictgen {
namespace {

namespace spelling = hadanka::spelling;

constexpr std::u16string_view kPreferredVowels = u"yuaeiěoáéíýůú";

// A long vowel and the short ones it alternates with in a word's forms (mráz/mrazu,
// sníh/sněhu, nůž/nože, chléb/chleba, vůz/vozy).
std::u16string_view alternatesOf(char16_t vowel) {
  switch (vowel) {
    case u'á':
      return u"a";
    case u'é':
      return u"e";
    case u'í':
      return u"ěie";
    case u'ý':
      return u"y";
    case u'ů':
      return u"o";
    case u'ú':
      return u"u";
    default:
      return {};
  }
}

std::size_t segmentLength(std::u16string_view w, std::size_t pos) {
  return w[pos] == u'c' && pos + 1 < w.size() && w[pos + 1] == u'h' ? 2 : 1;
}

}  // namespace

std::u16string BestForm(std::u16string_view word, std::size_t pos,
                        const std::vector<std::u16string>& candidates) {
  const std::size_t after = pos + segmentLength(word, pos);
  const auto rank = [&](const std::u16string& f) {
    const auto v = kPreferredVowels.find(f[after]);
    return std::make_pair(f.size(), v == std::u16string_view::npos ? kPreferredVowels.size() : v);
  };
  const auto best =
      std::min_element(candidates.begin(), candidates.end(),
                       [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return best == candidates.end() ? std::u16string() : *best;
}

std::vector<LongerForms> MakeLongerForms(const AffixFile& affixes,
                                         const std::vector<DictionaryEntry>& entries) {
  std::unordered_set<std::u16string> lexicon;
  for (const auto& e : entries)
    if (IsCzechWord(e.word)) lexicon.insert(e.word);

  std::vector<LongerForms> table;
  for (const auto& entry : entries) {
    const std::u16string& w = entry.word;
    if (!IsCzechWord(w)) continue;  // lower-case Czech words only: no names, no abbreviations
    const auto positions = spelling::VoicingPositions(w);
    if (positions.empty()) continue;
    const auto forms = ExpandSuffixes(affixes, entry);
    LongerForms line{w, {}};
    for (std::size_t pos : positions) {
      std::vector<std::u16string> candidates;
      for (const auto& f : forms)
        if (spelling::FormShowsLetter(w, pos, f)) candidates.push_back(f);
      if (candidates.empty() && pos + segmentLength(w, pos) == w.size()) {
        // Forms the entry's own rules do not give are entries of their own (šnek, šneka):
        // for a letter at the end, the word as it is, with a long vowel shortened or changed
        // (mráz, mrazu; sníh, sněhu) or an e fallen out (pes, psa), then a vowel. Inside a
        // word such a lookup would find other words (vzlykat: vy), so only the entry's own.
        const std::size_t end = pos + segmentLength(w, pos);
        std::vector<std::u16string> stems{w.substr(0, end)};
        for (std::size_t v = 0; v < pos; ++v) {
          for (char16_t alt : alternatesOf(w[v])) {
            stems.push_back(w.substr(0, end));
            stems.back()[v] = alt;
          }
          if (w[v] == u'e' || w[v] == u'ě')
            stems.push_back(w.substr(0, v) + w.substr(v + 1, end - v - 1));
        }
        for (const auto& stem : stems)
          for (char16_t ending : kPreferredVowels)
            if (const std::u16string f = stem + ending;
                lexicon.contains(f) && spelling::FormShowsLetter(w, pos, f))
              candidates.push_back(f);
      }
      const std::u16string best = BestForm(w, pos, candidates);
      if (!best.empty() &&
          std::find(line.forms.begin(), line.forms.end(), best) == line.forms.end())
        line.forms.push_back(best);
    }
    if (!line.forms.empty()) table.push_back(std::move(line));
  }
  std::sort(table.begin(), table.end(),
            [](const auto& a, const auto& b) { return a.word < b.word; });
  table.erase(std::unique(table.begin(), table.end(),
                          [](const auto& a, const auto& b) { return a.word == b.word; }),
              table.end());
  return table;
}

std::string FormatLongerForms(const std::vector<LongerForms>& table) {
  std::u16string text;
  for (const auto& line : table) {
    text += line.word;
    for (const auto& f : line.forms) text += u' ' + f;
    text += u'\n';
  }
  return platform::text::toUtf8(text);
}

}  // namespace mluvix::dictgen
