// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped pronunciation dictionary over every hunspell-cs stem: how many stems still break
// each rule of how Czech is heard, read by the letter rules alone and with the dictionary, and
// what the dictionary costs a word (its lookup is a linear scan of the table, token by token).
// The lookup must stay far below a millisecond a word.
//
// usage: bench_dict STEMS.dic DICT.def [REPETITIONS [EXAMPLES [FORTUNES-FOLDER]]]
//   EXAMPLES: how many words that still break each rule to list (default 0);
//   FORTUNES-FOLDER: the same counts over running text, each word as often as it occurs.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// What the rules alone and the rules with the dictionary make of a list of words, each word
// counted `weight` times.
struct Tally {
  std::array<double, kRuleCount> before{}, after{};
  std::array<std::string, kRuleCount> listed;  // examples still wrong with the dictionary
  std::string spoiledListed;
  double total = 0, rightBefore = 0, rightAfter = 0, spoiled = 0, softBefore = 0, softAfter = 0;
};

template <class Words>
Tally tally(const Words& words, Ear& rules, Ear& withDictionary, std::size_t examples) {
  Tally t;
  std::array<std::size_t, kRuleCount> shown{};
  std::size_t spoiledShown = 0;
  const auto hasSoft = [](const std::u16string& heard) {
    return heard.find_first_of(u"ďťň") != std::u16string::npos;
  };
  const auto describe = [](const std::u16string& w, const std::u16string& got,
                           const std::u16string& want) {
    return " " + toUtf8(w) + " (" + toUtf8(got) + ", not " + toUtf8(want) + ")";
  };
  for (const auto& [word, weight] : words) {
    const double n = static_cast<double>(weight);
    const std::u16string wanted = rules.Hear(RespellByEar(word));
    const std::u16string plain = rules.Hear(word);
    const std::u16string corrected = withDictionary.Hear(word);
    const bool loan = IsLoanCandidate(word);
    const RuleFaults b = FindFaults(plain, wanted, loan);
    const RuleFaults a = FindFaults(corrected, wanted, loan);
    for (std::size_t r = 0; r < kRuleCount; ++r) {
      t.before[r] += b[r] * n;
      t.after[r] += a[r] * n;
      if (a[r] && shown[r]++ < examples) t.listed[r] += describe(word, corrected, wanted);
    }
    t.total += n;
    t.rightBefore += (plain == wanted) * n;
    t.rightAfter += (corrected == wanted) * n;
    const bool spoiled = plain == wanted && corrected != wanted;
    t.spoiled += spoiled * n;
    if (spoiled && spoiledShown++ < examples) t.spoiledListed += describe(word, corrected, wanted);
    t.softBefore += hasSoft(plain) * n;
    t.softAfter += hasSoft(corrected) * n;
  }
  return t;
}

// One table: counts of words, or (percent) shares of the total.
void print(const Tally& t, const char* title, bool percent) {
  const auto cell = [&](double v) {
    char buf[32];
    if (percent)
      std::snprintf(buf, sizeof buf, "%11.2f%%", 100.0 * v / t.total);
    else
      std::snprintf(buf, sizeof buf, "%12.0f", v);
    return std::string(buf);
  };
  std::printf("%-28s %12s %12s\n", title, "rules alone", "dictionary");
  for (std::size_t r = 0; r < kRuleCount; ++r)
    std::printf("%-28s %s %s\n", RuleName(static_cast<Rule>(r)), cell(t.before[r]).c_str(),
                cell(t.after[r]).c_str());
  std::printf("%-28s %s %s\n", "heard as respelt by ear", cell(t.rightBefore).c_str(),
              cell(t.rightAfter).c_str());
  std::printf("%-28s %12s %s\n", "right before, wrong after", "", cell(t.spoiled).c_str());
  std::printf("%-28s %s %s\n", "with soft units", cell(t.softBefore).c_str(),
              cell(t.softAfter).c_str());
  for (std::size_t r = 0; r < kRuleCount; ++r)
    if (!t.listed[r].empty())
      std::printf("  still %s:%s\n", RuleName(static_cast<Rule>(r)), t.listed[r].c_str());
  if (!t.spoiledListed.empty()) std::printf("  spoiled:%s\n", t.spoiledListed.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_dict STEMS.dic DICT.def [REPETITIONS [EXAMPLES [FORTUNES-FOLDER]]]\n",
               stderr);
    return 2;
  }
  const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::size_t examples = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 0;
  if (!std::filesystem::exists(argv[1]) || !std::filesystem::exists(argv[2])) {
    std::printf("bench_dict: skipped, %s or %s is missing (hunspell-cs not installed?)\n", argv[1],
                argv[2]);
    return 0;
  }
  const std::vector<std::u16string> stems = ReadHunspellStems(argv[1]);
  const DictionaryTable shipped = LoadDictionary(argv[2]);

  Ear rules;
  Ear withDictionary(shipped);
  std::vector<std::pair<std::u16string, long>> eachStemOnce;
  for (const auto& stem : stems) eachStemOnce.emplace_back(stem, 1);
  std::printf("Shipped dictionary: %zu entries, over %zu hunspell-cs stems\n\n", shipped.size(),
              stems.size());
  print(tally(eachStemOnce, rules, withDictionary, examples), "stems that break the rule", false);
  if (argc > 5 && std::filesystem::is_directory(argv[5])) {
    const auto running = ReadFortuneWords(argv[5]);
    const Tally t = tally(running, rules, withDictionary, examples);
    std::printf("Running text: %.0f words of fortunes-cs\n\n", t.total);
    print(t, "share of words that break it", true);
  }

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
  const double n = static_cast<double>(stems.size());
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
