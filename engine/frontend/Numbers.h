// SPDX-License-Identifier: GPL-3.0-or-later
// Number reading: runs of decimal digits become colloquial Czech numerals.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mluvix {

struct NumeralTables {
  std::array<std::u16string, 22> OnesNumerals;
  std::array<std::u16string, 11> TensNumerals;
};

void BuildNumeralTables(NumeralTables& tables);

// A run of 10,000 and more, and any run too large for a signed 32-bit value, is read in groups
// of three digits, so no run of digits is ever lost.
std::u16string SpellNumber(const NumeralTables& tables, std::u16string_view digits);
std::u16string ExpandNumbers(const NumeralTables& tables, std::u16string_view word);

}  // namespace mluvix
