// The pronunciation dictionary "dict.def": whole words, endings, beginnings and parts of words
// replaced by another written form before the letter rules apply.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mluvix {

struct DictionaryEntry {
  std::u16string Key;
  std::u16string Replacement;
  std::int32_t Mode = 0;  // 0 word, 1 *ending, 2 beginning*, 3 *part*
};

using DictionaryTable = std::vector<DictionaryEntry>;

// A missing file gives one empty entry, which never matches.
DictionaryTable LoadDictionary(const std::filesystem::path& path);
// The entries of a file's contents (Windows-1250 or UTF-8, any line end), in file order.
DictionaryTable ParseDictionary(std::string_view bytes);
std::u16string ApplyDictionary(const DictionaryTable& table, std::u16string_view word);
std::u16string LookupToken(const DictionaryTable& table, std::u16string_view token);
std::u16string SearchDictionary(std::u16string_view token, const DictionaryTable& table);

}  // namespace mluvix
