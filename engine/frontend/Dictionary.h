// SPDX-License-Identifier: GPL-3.0-or-later
// The pronunciation dictionary "dict.def": whole words, endings, beginnings and parts of words
// replaced by another written form before the letter rules apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace mluvix {

struct DictionaryEntry {
  std::u16string Key;
  std::u16string Replacement;
  std::int32_t Mode = 0;  // 0 word, 1 *ending, 2 beginning*, 3 *part*
};

// The most bytes a dictionary file may have (about half a million entries): a larger one is
// refused with a message rather than held in memory.
inline constexpr std::size_t kMaxDictionaryBytes = 16 * 1024 * 1024;

// The entries in file order, held compactly: every key and replacement in one buffer, an entry
// being three numbers into it (a dictionary costs about twice its file's size, whatever the
// number of entries).
class DictionaryTable {
 public:
  struct View {
    std::u16string_view Key;
    std::u16string_view Replacement;
    std::int32_t Mode = 0;
  };

  DictionaryTable() = default;
  DictionaryTable(std::initializer_list<DictionaryEntry> entries);

  void push_back(const DictionaryEntry& e) { add(e.Key, e.Replacement, e.Mode); }
  void add(std::u16string_view key, std::u16string_view replacement, std::int32_t mode);
  // Adds the entries of other that can match (an empty key never does).
  void appendMatching(DictionaryTable&& other);
  void reserve(std::size_t units, std::size_t entries) {
    text_.reserve(units);
    slots_.reserve(entries);
  }
  // Gives back a reserve that was much too large (a copy costs more than a little slack).
  void shrinkToFit() {
    if (text_.capacity() > text_.size() + text_.size() / 4) text_.shrink_to_fit();
    if (slots_.capacity() > slots_.size() + slots_.size() / 4) slots_.shrink_to_fit();
  }

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  View view(std::size_t i) const {
    const Slot& s = slots_[i];
    const std::u16string_view all(text_);
    return {all.substr(s.at, s.keyLength), all.substr(s.at + s.keyLength, s.replacementLength),
            static_cast<std::int32_t>(s.mode)};
  }
  DictionaryEntry operator[](std::size_t i) const {
    const View v = view(i);
    return {std::u16string(v.Key), std::u16string(v.Replacement), v.Mode};
  }

  // Iteration gives copies of the entries (for tools and tests; the search uses view()).
  class const_iterator {
   public:
    const_iterator(const DictionaryTable* t, std::size_t i) : t_(t), i_(i) {}
    DictionaryEntry operator*() const { return (*t_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const DictionaryTable* t_;
    std::size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, slots_.size()}; }

 private:
  struct Slot {
    std::uint32_t at;  // the key's first unit in text_, the replacement follows
    std::uint32_t keyLength : 30;
    std::uint32_t mode : 2;
    std::uint32_t replacementLength;
  };
  std::u16string text_;
  std::vector<Slot> slots_;
};

// A missing file gives one empty entry, which never matches; so does a file that cannot be
// read or is not a regular file, and one larger than kMaxDictionaryBytes, which is refused with
// the reason in *problem (one English line naming the file) when problem is given.
DictionaryTable LoadDictionary(const std::filesystem::path& path, std::string* problem = nullptr);
// The entries of a file's contents (Windows-1250 or UTF-8, any line end), in file order.
DictionaryTable ParseDictionary(std::string_view bytes);
std::u16string ApplyDictionary(const DictionaryTable& table, std::u16string_view word);
std::u16string LookupToken(const DictionaryTable& table, std::u16string_view token);
std::u16string SearchDictionary(std::u16string_view token, const DictionaryTable& table);

}  // namespace mluvix
