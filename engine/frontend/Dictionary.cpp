// SPDX-License-Identifier: GPL-3.0-or-later
// The pronunciation dictionary "dict.def".
#include "engine/frontend/Dictionary.h"

#include <algorithm>
#include <stdexcept>

#include "engine/voice/VoiceDatabase.h"
#include "platform/files/InputFile.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

constexpr std::u16string_view kSeparators = u" .,;-\t\r\n";

bool isSeparator(char16_t c) {
  return kSeparators.find(c) != std::u16string_view::npos;
}

bool startsWith(std::u16string_view s, std::u16string_view p) {
  return s.size() >= p.size() && s.substr(0, p.size()) == p;
}
bool endsWith(std::u16string_view s, std::u16string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Every occurrence of key in text replaced, left to right, case-sensitive.
std::u16string replaceAll(std::u16string_view text, std::u16string_view key,
                          std::u16string_view replacement) {
  std::u16string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(key, at)) != std::u16string_view::npos;
       at = hit + key.size()) {
    out.append(text.substr(at, hit - at));
    out.append(replacement);
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

DictionaryTable::DictionaryTable(std::initializer_list<DictionaryEntry> entries) {
  for (const DictionaryEntry& e : entries) push_back(e);
}

void DictionaryTable::add(std::u16string_view key, std::u16string_view replacement,
                          std::int32_t mode) {
  // The file's size limit keeps every offset far inside 32 bits; a table built by a program
  // beyond them is refused.
  if (text_.size() + key.size() + replacement.size() > UINT32_MAX || key.size() >= (1u << 30))
    throw std::length_error("dictionary too large");
  Slot s{};
  s.at = static_cast<std::uint32_t>(text_.size());
  s.keyLength = static_cast<std::uint32_t>(key.size());
  s.mode = static_cast<std::uint32_t>(mode) & 3u;
  s.replacementLength = static_cast<std::uint32_t>(replacement.size());
  text_.append(key);
  text_.append(replacement);
  slots_.push_back(s);
}

void DictionaryTable::appendMatching(DictionaryTable&& other) {
  if (empty() && std::none_of(other.slots_.begin(), other.slots_.end(),
                              [](const Slot& s) { return s.keyLength == 0; })) {
    *this = std::move(other);  // the first file: taken as it is, never copied
    return;
  }
  for (std::size_t i = 0; i < other.size(); ++i) {
    const View v = other.view(i);
    if (!v.Key.empty()) add(v.Key, v.Replacement, v.Mode);
  }
}

DictionaryTable LoadDictionary(const std::filesystem::path& path, std::string* problem) {
  if (!FileExists(path)) return {DictionaryEntry{}};
  // A file that cannot be read gives the empty dictionary.
  const platform::files::InputFile file = platform::files::readInputFile(path, kMaxDictionaryBytes);
  if (!file.ok()) {
    // Only the size is a refusal worth a message; any other read problem is an empty
    // dictionary, as a file that is not there.
    if (problem && file.problem == platform::files::InputProblem::TooLarge)
      *problem = platform::files::describeInEnglish(path.string(), file, kMaxDictionaryBytes);
    return {DictionaryEntry{}};
  }
  return ParseDictionary(file.bytes);
}

DictionaryTable ParseDictionary(std::string_view bytes) {
  DictionaryTable table;
  // The encoding is chosen for the whole file, then each line is decoded alone (CR and LF are
  // the same bytes in both encodings and never inside a UTF-8 sequence), so the file is never
  // held decoded whole beside the table. A line decodes to at most as many units as it has
  // bytes: the buffer is reserved once.
  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  if (bom) bytes.remove_prefix(3);
  const bool utf8 = bom || platform::text::looksLikeUtf8(bytes);
  table.reserve(bytes.size(),
                static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string_view raw = bytes.substr(i, end - i);
    i = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    if (raw.find(' ') == std::string_view::npos) continue;
    const std::u16string decoded =
        utf8 ? platform::text::fromUtf8(raw) : platform::text::fromCp1250(raw);
    const std::u16string_view line(decoded);
    const std::size_t space = line.find(u' ');
    if (space == std::u16string_view::npos) continue;
    if (line.find(u' ', space + 1) != std::u16string_view::npos) continue;  // more than two fields
    std::u16string_view key = line.substr(0, space);
    std::int32_t mode = 0;
    if (!key.empty() && key.front() == u'*') mode += 1;
    if (!key.empty() && key.back() == u'*') mode += 2;
    if (mode & 1) key.remove_prefix(1);
    if ((mode & 2) && !key.empty()) key.remove_suffix(1);
    // A key that is empty once its asterisks are gone ("*", "**", or a line starting with its
    // space) would match every token as an ending, beginning or part: skipped.
    if (key.empty()) continue;
    table.add(key, line.substr(space + 1), mode);
  }
  table.shrinkToFit();
  return table;
}

std::u16string SearchDictionary(std::u16string_view token, const DictionaryTable& table) {
  // The token lower-cased once for every *part* entry, not once an entry.
  std::u16string lowerToken;
  bool lowered = false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const DictionaryTable::View e = table.view(i);
    switch (e.Mode) {
      case 0:
        if (token == e.Key) return std::u16string(e.Replacement);
        break;
      case 1:
        if (endsWith(token, e.Key)) {
          std::u16string out(token.substr(0, token.size() - e.Key.size()));
          return out.append(e.Replacement);
        }
        break;
      case 2:
        if (startsWith(token, e.Key))
          return std::u16string(e.Replacement).append(token.substr(e.Key.size()));
        break;
      case 3:
        // Found ignoring letter case, replaced respecting it: a key that occurs only with
        // different case ends the search with the token unchanged.
        if (!lowered) {
          lowerToken = platform::text::toLower(token);
          lowered = true;
        }
        if (!e.Key.empty() &&
            lowerToken.find(platform::text::toLower(e.Key)) != std::u16string::npos) {
          return replaceAll(token, e.Key, e.Replacement);
        }
        break;
      default:
        break;
    }
  }
  return {};
}

std::u16string LookupToken(const DictionaryTable& table, std::u16string_view token) {
  std::u16string result = SearchDictionary(token, table);
  if (result.empty()) return std::u16string(token);
  return result;
}

std::u16string ApplyDictionary(const DictionaryTable& table, std::u16string_view word) {
  const std::u16string lower = platform::text::toLower(word);
  std::u16string out;
  std::u16string token;
  for (char16_t c : lower) {
    if (!isSeparator(c)) {
      token += c;
      continue;
    }
    if (!token.empty()) {
      out += LookupToken(table, token);
      out += c;
    } else {
      out += LookupToken(table, std::u16string_view(&c, 1));
    }
    token.clear();
  }
  if (!token.empty()) out += LookupToken(table, token);
  return out;
}

}  // namespace mluvix
