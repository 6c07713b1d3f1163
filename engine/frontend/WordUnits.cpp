// Stub: replaced by the word unit string.
#include "engine/frontend/WordUnits.h"

namespace mluvix {
std::u16string WordUnitString(Engine&, std::u16string_view, std::int32_t) { return {}; }
}  // namespace mluvix
