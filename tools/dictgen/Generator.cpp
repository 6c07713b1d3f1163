// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Generator.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "engine/frontend/Dictionary.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Ear.h"
#include "tools/dictgen/Loanwords.h"
#include "tools/dictgen/Voicing.h"

namespace mluvix::dictgen {

namespace {

struct Pattern {
  DictionaryLine line;
  std::u16string narrower;   // the key this one extends by a letter on the left, or empty
  DictionaryTable table;     // the line alone, as the engine parses it
  std::size_t corrects = 0;  // words it corrects
  std::size_t spoils = 0;    // words right by the rules that it spoils
  long correctsWeight = 0;   // the same, each word counted 1 + its count in running text
  long spoilsWeight = 0;
};

struct Candidate {
  std::u16string replacement;
  std::u16string narrower;
};

DictionaryTable tableOf(const std::vector<DictionaryLine>& lines) {
  return ParseDictionary(FormatDictionary(lines));
}

// The voicing clusters of one word that the rules get wrong, as candidate lines: a run of
// segments whose voicing changes and the segment after it, or the run at the word's end; and
// each once more with the segment before it, for when the short key spoils other words
// (*az -> as where *z -> s would spoil Seitz).
void candidatesOf(std::u16string_view word, Ear& rules, std::u16string_view heardByRules,
                  std::map<std::u16string, Candidate>& candidates) {
  const std::vector<Segment> segments = VoiceSegments(word);
  const std::size_t n = segments.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (segments[i].heard == segments[i].written) continue;
    std::size_t j = i;
    while (j + 1 < n && segments[j + 1].heard != segments[j + 1].written) ++j;
    std::u16string written, heard, changedWord;
    for (std::size_t k = i; k <= j; ++k) {
      written += segments[k].written;
      heard += segments[k].heard;
    }
    for (std::size_t k = 0; k < n; ++k)
      changedWord += (k >= i && k <= j) ? segments[k].heard : segments[k].written;
    // Only where the rules do not already read the cluster so.
    if (rules.Hear(changedWord) != heardByRules) {
      const std::u16string next = j + 1 < n ? segments[j + 1].written : u"";
      const std::u16string end = j + 1 < n ? u"*" : u"";
      const std::u16string key = u"*" + written + next + end;
      candidates.emplace(key, Candidate{heard + next, {}});
      if (i > 0) {
        const std::u16string& before = segments[i - 1].written;
        candidates.emplace(u"*" + before + written + next + end,
                           Candidate{before + heard + next, key});
      }
    }
    i = j;
  }
}

}  // namespace

std::u16string RespellByEar(std::u16string_view word) {
  return RespellVoicing(HardenLoanWord(word));
}

std::string FormatDictionary(const std::vector<DictionaryLine>& lines) {
  std::string text;
  for (const DictionaryLine& l : lines)
    text += platform::text::toUtf8(l.key) + " " + platform::text::toUtf8(l.replacement) + "\n";
  return text;
}

namespace {

// The words, what the ear wants of each and what the rules alone make of it.
struct WordList {
  std::vector<std::u16string> words;
  std::vector<std::u16string> wanted, byRules;
  std::vector<long> weights;  // 1 + the count in running text
};

// Each candidate judged alone over every word it matches: the words it corrects and those
// right by the rules that it spoils.
std::vector<Pattern> judgeCandidates(const std::map<std::u16string, Candidate>& candidateLines,
                                     const WordList& list, Ear& rules) {
  std::vector<Pattern> candidates;
  std::unordered_map<std::u16string, std::size_t> parts, endings;
  std::set<std::size_t> partLengths, endingLengths;
  for (const auto& [key, candidate] : candidateLines) {
    Pattern p{
        {key, candidate.replacement}, candidate.narrower, tableOf({{key, candidate.replacement}})};
    const bool isPart = key.back() == u'*';
    const std::u16string bare = isPart ? key.substr(1, key.size() - 2) : key.substr(1);
    (isPart ? parts : endings).emplace(bare, candidates.size());
    (isPart ? partLengths : endingLengths).insert(bare.size());
    candidates.push_back(std::move(p));
  }
  for (std::size_t i = 0; i < list.words.size(); ++i) {
    const std::u16string& w = list.words[i];
    std::set<std::size_t> matching;
    for (std::size_t len : partLengths)
      for (std::size_t at = 0; at + len <= w.size(); ++at)
        if (auto it = parts.find(w.substr(at, len)); it != parts.end()) matching.insert(it->second);
    for (std::size_t len : endingLengths)
      if (len <= w.size())
        if (auto it = endings.find(w.substr(w.size() - len)); it != endings.end())
          matching.insert(it->second);
    const bool wrongByRules = list.byRules[i] != list.wanted[i];
    for (std::size_t c : matching) {
      Pattern& p = candidates[c];
      const bool right = rules.Hear(LookupToken(p.table, w)) == list.wanted[i];
      if (right && wrongByRules) {
        ++p.corrects;
        p.correctsWeight += list.weights[i];
      }
      // A word of one letter spoilt is kept by a whole-word entry of its own (below).
      if (!right && !wrongByRules && w.size() > 1) {
        ++p.spoils;
        p.spoilsWeight += list.weights[i];
      }
    }
  }
  return candidates;
}

// The candidates worth their place, in the order they are searched.
std::vector<DictionaryLine> choosePatterns(const std::vector<Pattern>& candidates,
                                           const GeneratorLimits& limits) {
  const auto good = [&](const Pattern& p) {
    return p.corrects >= limits.patternMinWords &&
           p.spoilsWeight * static_cast<long>(limits.spoilRatio) <= p.correctsWeight;
  };
  std::set<std::u16string> goodKeys;
  for (const Pattern& p : candidates)
    if (good(p)) goodKeys.insert(p.line.key);
  // A key extended on the left is kept only where its shorter key could not be.
  std::vector<const Pattern*> kept;
  for (const Pattern& p : candidates)
    if (good(p) && (p.narrower.empty() || !goodKeys.contains(p.narrower))) kept.push_back(&p);
  // The longest keys first, so that a cluster is found before a shorter cluster inside it
  // (*zvzt* before *vzt*); among keys of one length the most useful first, ties in key order.
  std::stable_sort(kept.begin(), kept.end(), [](const Pattern* a, const Pattern* b) {
    if (a->line.key.size() != b->line.key.size()) return a->line.key.size() > b->line.key.size();
    return a->correctsWeight > b->correctsWeight;
  });
  std::vector<DictionaryLine> lines;
  for (const Pattern* p : kept) lines.push_back(p->line);
  return lines;
}

}  // namespace

std::vector<DictionaryLine> GenerateDictionary(const GeneratorInput& input,
                                               const GeneratorLimits& limits,
                                               GeneratorReport* report) {
  // Every distinct word, in a fixed order. Words of one letter have nothing to correct but
  // are there to be kept from patterns (the ending *z must not turn the preposition z into s).
  std::set<std::u16string> all(input.stems.begin(), input.stems.end());
  for (const auto& [word, count] : input.running) all.insert(word);
  WordList list;
  list.words.assign(all.begin(), all.end());

  const auto respell = input.respell ? input.respell : RespellByEar;
  Ear rules;
  std::map<std::u16string, Candidate> candidateLines;
  std::size_t wrongByRules = 0;
  for (const std::u16string& w : list.words) {
    list.wanted.push_back(rules.Hear(respell(w)));
    list.byRules.push_back(rules.Hear(w));
    const auto count = input.running.find(w);
    list.weights.push_back(1 + (count == input.running.end() ? 0 : count->second));
    if (list.wanted.back() != list.byRules.back()) {
      ++wrongByRules;
      candidatesOf(w, rules, list.byRules.back(), candidateLines);
    }
  }

  std::vector<DictionaryLine> patterns =
      choosePatterns(judgeCandidates(candidateLines, list, rules), limits);
  const std::size_t voicingPatterns = patterns.size();
  for (const LoanLine& l : LoanLines())
    if (std::find(input.leftOutLoanKeys.begin(), input.leftOutLoanKeys.end(), l.key) ==
        input.leftOutLoanKeys.end())
      patterns.push_back({std::u16string(l.key), std::u16string(l.replacement)});
  patterns.insert(patterns.end(), input.lastLines.begin(), input.lastLines.end());

  // Frequent words the patterns leave wrong get entries of their own, most frequent first,
  // and so does every word of one letter they spoil.
  Ear withPatterns(tableOf(patterns));
  std::vector<std::pair<long, std::u16string>> wholeWords;
  std::size_t wrongWithPatterns = 0;
  for (std::size_t i = 0; i < list.words.size(); ++i) {
    const std::u16string& w = list.words[i];
    if (withPatterns.Hear(w) == list.wanted[i]) continue;
    ++wrongWithPatterns;
    if (list.weights[i] - 1 >= limits.wholeWordMinCount || w.size() == 1)
      wholeWords.emplace_back(-list.weights[i], w);
  }
  std::sort(wholeWords.begin(), wholeWords.end());

  std::vector<DictionaryLine> lines;
  for (const auto& [negWeight, word] : wholeWords) lines.push_back({word, respell(word)});
  lines.insert(lines.end(), patterns.begin(), patterns.end());

  if (report) {
    report->words = list.words.size();
    report->wrongByRules = wrongByRules;
    report->wrongWithLines = wrongWithPatterns - wholeWords.size();
    report->wholeWords = wholeWords.size();
    report->patterns = voicingPatterns;
  }
  return lines;
}

}  // namespace mluvix::dictgen
