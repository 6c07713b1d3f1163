// SPDX-License-Identifier: GPL-3.0-or-later
// The faults a Czech ear notices in what the engine reads (the heard form of Ear), one flag a
// rule of Voicing.h and Loanwords.h:
//   KBeforeD           a "k" heard before "d" or "ď" (kde read k.-.de instead of gde)
//   FinalDevoicing     a voiced obstruent heard last (dub, vůz, odpověď)
//   RegressiveVoicing  a voiceless obstruent heard before b, d, ď, g, z, ž (svatba, sbírka);
//                      "k" before "d" is counted under KBeforeD only
//   Devoicing          a voiced obstruent heard before a voiceless one (babka, obchod, vtip)
//   LoanSoftening      a loan word with more soft ď, ť, ň before i or í than it should have
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mluvix::dictgen {

enum class Rule : std::size_t {
  KBeforeD,
  FinalDevoicing,
  RegressiveVoicing,
  Devoicing,
  LoanSoftening,
};
constexpr std::size_t kRuleCount = 5;

// A short name of the rule, for reports ("k before d", ...).
const char* RuleName(Rule rule);

using RuleFaults = std::array<bool, kRuleCount>;

// heard: what the engine reads for the word; wanted: what it reads for the word respelt by
// ear; loanWord: the word is a loan candidate. A rule is broken when heard shows more of its
// faults than wanted (so a foreign spelling the respelling keeps is no fault); words of one
// letter have none.
RuleFaults FindFaults(std::u16string_view heard, std::u16string_view wanted, bool loanWord);

}  // namespace mluvix::dictgen
