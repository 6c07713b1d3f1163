// The shipped pronunciation dictionary over every hunspell-cs stem: how many stems still break
// each rule of how Czech is heard, read by the letter rules alone and with the dictionary, and
// what the dictionary costs a word (its lookup is a linear scan of the table, token by token).
// The lookup must stay far below a millisecond a word.
//
// usage: bench_dict STEMS.dic DICT.def [REPETITIONS [EXAMPLES]]
//   EXAMPLES: how many stems that still break each rule to list (default 0).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/frontend/Dictionary.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Ear.h"
#include "tools/dictgen/Faults.h"
#include "tools/dictgen/Generator.h"
#include "tools/dictgen/Loanwords.h"
#include "tools/dictgen/Sources.h"

namespace {

using namespace mluvix;
using namespace mluvix::dictgen;
using Clock = std::chrono::steady_clock;
using platform::text::toUtf8;

// Seconds for one pass of ApplyDictionary over all words; the sum of lengths keeps the
// optimiser from dropping the work.
double lookupPass(const DictionaryTable& table, const std::vector<std::u16string>& words,
                  std::size_t& sink) {
  const auto start = Clock::now();
  for (const auto& w : words) sink += ApplyDictionary(table, w).size();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_dict STEMS.dic DICT.def [REPETITIONS [EXAMPLES]]\n", stderr);
    return 2;
  }
  const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::size_t examples = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 0;
  const std::vector<std::u16string> stems = ReadHunspellStems(argv[1]);
  const DictionaryTable shipped = LoadDictionary(argv[2]);

  Ear rules;
  Ear withDictionary(shipped);
  std::array<std::size_t, kRuleCount> before{}, after{};
  std::array<std::string, kRuleCount> listed;
  std::size_t rightBefore = 0, rightAfter = 0, spoiled = 0, softBefore = 0, softAfter = 0;
  const auto hasSoft = [](const std::u16string& heard) {
    return heard.find_first_of(u"ďťň") != std::u16string::npos;
  };
  for (const auto& stem : stems) {
    const std::u16string wanted = rules.Hear(RespellByEar(stem));
    const std::u16string plain = rules.Hear(stem);
    const std::u16string corrected = withDictionary.Hear(stem);
    const bool loan = IsLoanCandidate(stem);
    const RuleFaults b = FindFaults(plain, wanted, loan);
    const RuleFaults a = FindFaults(corrected, wanted, loan);
    for (std::size_t r = 0; r < kRuleCount; ++r) {
      before[r] += b[r];
      after[r] += a[r];
      if (a[r] && after[r] <= examples)
        listed[r] +=
            " " + toUtf8(stem) + " (" + toUtf8(corrected) + ", not " + toUtf8(wanted) + ")";
    }
    rightBefore += plain == wanted;
    rightAfter += corrected == wanted;
    spoiled += plain == wanted && corrected != wanted;
    softBefore += hasSoft(plain);
    softAfter += hasSoft(corrected);
  }

  const double n = static_cast<double>(stems.size());
  std::printf("Shipped dictionary: %zu entries, over %zu hunspell-cs stems\n\n", shipped.size(),
              stems.size());
  std::printf("%-28s %12s %12s\n", "stems that break the rule", "rules alone", "dictionary");
  for (std::size_t r = 0; r < kRuleCount; ++r) {
    std::printf("%-28s %12zu %12zu\n", RuleName(static_cast<Rule>(r)), before[r], after[r]);
  }
  for (std::size_t r = 0; r < kRuleCount; ++r)
    if (!listed[r].empty())
      std::printf("  %s:%s\n", RuleName(static_cast<Rule>(r)), listed[r].c_str());
  std::printf("%-28s %12zu %12zu\n", "heard as respelt by ear", rightBefore, rightAfter);
  std::printf("%-28s %12s %12zu\n", "right before, wrong after", "", spoiled);
  std::printf("%-28s %11.1f%% %11.1f%%\n\n", "stems with soft units", 100.0 * softBefore / n,
              100.0 * softAfter / n);

  // Lookup cost: the same words through the shipped table and through the empty one.
  const DictionaryTable empty{DictionaryEntry{}};
  std::size_t sink = 0;
  std::vector<double> withTimes, withoutTimes;
  for (int r = 0; r < repetitions; ++r) {
    withTimes.push_back(lookupPass(shipped, stems, sink));
    withoutTimes.push_back(lookupPass(empty, stems, sink));
  }
  // The slowest word: each word's best of three timings, so that a moment the shared machine
  // spends elsewhere does not count as the word's.
  double slowest = 0;
  std::u16string slowestWord;
  for (const auto& w : stems) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
      const auto start = Clock::now();
      sink += ApplyDictionary(shipped, w).size();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (best > slowest) {
      slowest = best;
      slowestWord = w;
    }
  }
  const double perWord = (median(withTimes) - median(withoutTimes)) / n;
  std::printf("Dictionary lookup, median of %d passes over all stems (checksum %zu):\n",
              repetitions, sink % 1000);
  std::printf("  with the shipped table  %8.2f us a word\n", median(withTimes) / n * 1e6);
  std::printf("  with an empty table     %8.2f us a word\n", median(withoutTimes) / n * 1e6);
  std::printf("  cost of the dictionary  %8.2f us a word (%.5f of a millisecond)\n", perWord * 1e6,
              perWord * 1e3);
  std::printf("  slowest single word     %8.2f us (%s)\n", slowest * 1e6,
              toUtf8(slowestWord).c_str());
  return 0;
}
