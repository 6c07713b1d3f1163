// Number reading: runs of decimal digits become colloquial Czech numerals.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mluvix {

struct NumeralTables {
  std::array<std::u16string, 22> OnesNumerals;
  std::array<std::u16string, 11> TensNumerals;
};

void BuildNumeralTables(NumeralTables& tables);

// nullopt when a digit run is greater than 2,147,483,647: the word then fails.
std::optional<std::u16string> SpellNumber(const NumeralTables& tables, std::u16string_view digits);
std::optional<std::u16string> ExpandNumbers(const NumeralTables& tables, std::u16string_view word);

}  // namespace mluvix
