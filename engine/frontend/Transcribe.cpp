// Stub: replaced by the letter-to-sound rules.
#include "engine/frontend/Transcribe.h"

namespace mluvix {
void FillDecrementTable(DecrementTable& t) { t = {}; }
double PositionDecrement(const DecrementTable&, std::int32_t, std::int32_t) { return 0; }
bool IsVowel(std::u16string_view) { return false; }
std::u16string AssimilateWord(std::u16string_view w) { return std::u16string(w); }
std::u16string TranscribeWord(Engine&, std::u16string_view, std::int16_t) { return {}; }
std::u16string FormatFactor(double) { return u"1"; }
}  // namespace mluvix
