// SPDX-License-Identifier: GPL-3.0-or-later
// Derives the shipped pronunciation dictionary from word lists: every word is respelt by ear
// (Voicing.h, Loanwords.h) and read by the engine's own rules (Ear.h); where the two differ
// the dictionary must correct the rules.
//
// The dictionary is searched in file order and the first matching entry ends the search, so
// each word gets one correction at most. The file therefore holds, in this order:
//   1. whole words: frequent words (in running text) that the entries below leave wrong, most
//      often those where two corrections meet, and words of one letter that a pattern would
//      spoil (b, g); each replaced by its whole respelling, most frequent first;
//   2. voicing patterns: *endings (final devoicing: *b -> p) and *parts* (a cluster and the
//      consonant that decides its voicing: *kd* -> gd, *tb* -> db, *bch* -> pch), each derived
//      from the words it corrects and kept only when it corrects many more words than it
//      spoils (else the same with one letter more on the left: *az -> as); longest first (a
//      cluster before a shorter one inside it), then most useful;
//   3. the native and loan parts of Loanwords.h, in their own order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mluvix::dictgen {

// The word (lower case) as a Czech ear hears it, respelt for the letter rules: loan part
// hardened, then voicing assimilated.
std::u16string RespellByEar(std::u16string_view word);

struct DictionaryLine {
  std::u16string key;  // with its asterisks
  std::u16string replacement;
};

struct GeneratorInput {
  std::vector<std::u16string> stems;       // dictionary stems, lower case
  std::map<std::u16string, long> running;  // words of running text and their counts
  // How a word should sound, respelt for the letter rules: RespellByEar when empty (Czech).
  std::function<std::u16string(std::u16string_view)> respell;
  // Lines searched last, after the loan parts (a language layer's own rules).
  std::vector<DictionaryLine> lastLines;
  // Loan parts (Loanwords.h) left out, by key: those that are native endings in the language.
  std::vector<std::u16string> leftOutLoanKeys;
};

struct GeneratorLimits {
  long wholeWordMinCount = 2;       // a word needs this many occurrences for an entry of its own
  std::size_t patternMinWords = 3;  // a pattern must correct at least this many words
  // ... and, each word weighed 1 + its count in running text, this many times as much as it
  // spoils (a spoilt foreign name weighs less than a corrected everyday word).
  std::size_t spoilRatio = 10;
};

struct GeneratorReport {
  std::size_t words = 0;           // distinct words looked at (stems and running text)
  std::size_t wrongByRules = 0;    // read wrong by the rules alone
  std::size_t wrongWithLines = 0;  // still read wrong with the generated lines
  std::size_t wholeWords = 0;
  std::size_t patterns = 0;
};

std::vector<DictionaryLine> GenerateDictionary(const GeneratorInput& input,
                                               const GeneratorLimits& limits = {},
                                               GeneratorReport* report = nullptr);

// The lines as dict.def text: UTF-8, one "key replacement" a line, LF line ends.
std::string FormatDictionary(const std::vector<DictionaryLine>& lines);

}  // namespace mluvix::dictgen
