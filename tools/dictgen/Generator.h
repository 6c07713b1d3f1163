// Derives the shipped pronunciation dictionary from word lists: every word is respelt by ear
// (Voicing.h, Loanwords.h) and read by the engine's own rules (Ear.h); where the two differ
// the dictionary must correct the rules.
//
// The dictionary is searched in file order and the first matching entry ends the search, so
// each word gets one correction at most. The file therefore holds, in this order:
//   1. whole words: frequent words (in running text) that the entries below leave wrong, most
//      often those where two corrections meet; each replaced by its whole respelling;
//   2. voicing patterns: *endings (final devoicing: *b -> p) and *parts* (a cluster and the
//      consonant that decides its voicing: *kd* -> gd, *tb* -> db, *bch* -> pch), each derived
//      from the words it corrects and kept only when it corrects many more words than it
//      spoils, most useful first;
//   3. the native and loan parts of Loanwords.h, in their own order.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mluvix::dictgen {

// The word (lower case) as a Czech ear hears it, respelt for the letter rules: loan part
// hardened, then voicing assimilated.
std::u16string RespellByEar(std::u16string_view word);

struct GeneratorInput {
  std::vector<std::u16string> stems;       // dictionary stems, lower case
  std::map<std::u16string, long> running;  // words of running text and their counts
};

struct GeneratorLimits {
  long wholeWordMinCount = 2;       // a word needs this many occurrences for an entry of its own
  std::size_t patternMinWords = 3;  // a pattern must correct at least this many words
  std::size_t spoilRatio = 20;      // ... and at least this many times as many as it spoils
};

struct DictionaryLine {
  std::u16string key;  // with its asterisks
  std::u16string replacement;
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
