// Stub: replaced by number reading.
#include "engine/frontend/Numbers.h"

namespace mluvix {
void BuildNumeralTables(NumeralTables&) {}
std::optional<std::u16string> SpellNumber(const NumeralTables&, std::u16string_view d) {
  return std::u16string(d);
}
std::optional<std::u16string> ExpandNumbers(const NumeralTables&, std::u16string_view w) {
  return std::u16string(w);
}
}  // namespace mluvix
