// A hunspell dictionary with its affix file: every entry with its flags, and the word forms
// its suffix rules give (hunspell-cs: /usr/share/hunspell/cs_CZ.aff and .dic). Only what the
// table of longer forms needs: suffixes of one level (no continuation classes), no prefixes,
// no compounding.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mluvix::dictgen {

struct SuffixRule {
  std::u16string strip;  // letters taken off the end ("" for 0)
  std::u16string add;    // letters put on instead, without continuation flags
  // The condition on the word's end, one entry a letter: the letters allowed there, or (when
  // negated) the letters not allowed; an empty set with negated = true is ".".
  struct Letter {
    std::u16string set;
    bool negated = false;
  };
  std::vector<Letter> condition;
  bool applies(std::u16string_view word) const;
};

struct AffixFile {
  std::map<char16_t, std::vector<SuffixRule>> suffixes;  // by flag
};

struct DictionaryEntry {
  std::u16string word;   // as written in the .dic (case kept)
  std::u16string flags;  // one flag a character
};

// Throws std::runtime_error when a file cannot be read.
AffixFile ReadAffixFile(const std::filesystem::path& affFile);
std::vector<DictionaryEntry> ReadDictionaryEntries(const std::filesystem::path& dicFile);

// The entry's word and every form its suffix flags give, without repeats, the word first.
std::vector<std::u16string> ExpandSuffixes(const AffixFile& affixes, const DictionaryEntry& entry);

}  // namespace mluvix::dictgen
