// Stub: replaced by the dictionary.
#include "engine/frontend/Dictionary.h"

namespace mluvix {
DictionaryTable LoadDictionary(const std::filesystem::path&) { return {DictionaryEntry{}}; }
std::u16string ApplyDictionary(const DictionaryTable&, std::u16string_view w) {
  return std::u16string(w);
}
std::u16string LookupToken(const DictionaryTable&, std::u16string_view t) {
  return std::u16string(t);
}
std::u16string SearchDictionary(std::u16string_view, const DictionaryTable&) { return {}; }
}  // namespace mluvix
