// SPDX-License-Identifier: GPL-3.0-or-later
// Loan words whose di, ti, ni (and dí, tí, ní) are hard: the letter rules soften every d, t, n
// before i, í and ě, which is right for native words (dítě, tichý, nic) and wrong for most
// borrowed ones (diktát, politika, matematika, rádio, harmonie). A word is told by the parts
// listed below, written as dictionary keys; a native part listed before them keeps a native
// word soft even when it holds such a part (protivný, čtivý, štika).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/frontend/Dictionary.h"

namespace mluvix::dictgen {

// One dictionary line: key (with its asterisks) and replacement.
struct LoanLine {
  std::u16string_view key;
  std::u16string_view replacement;
};

// The native parts (replacement = the part itself) and then the loan parts, in search order.
const std::vector<LoanLine>& LoanLines();

// LoanLines as a dictionary table.
const DictionaryTable& LoanTable();

// The word (lower case) with its loan part hardened, or the word itself.
std::u16string HardenLoanWord(std::u16string_view word);

// True when a loan part (not a native one) changes the word.
bool IsLoanCandidate(std::u16string_view word);

}  // namespace mluvix::dictgen
