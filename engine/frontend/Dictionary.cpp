// The pronunciation dictionary "dict.def".
#include "engine/frontend/Dictionary.h"

#include <fstream>
#include <iterator>

#include "engine/voice/VoiceDatabase.h"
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

DictionaryTable LoadDictionary(const std::filesystem::path& path) {
  if (!FileExists(path)) return {DictionaryEntry{}};
  // A file that cannot be opened or read gives the empty dictionary.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {DictionaryEntry{}};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {DictionaryEntry{}};
  return ParseDictionary(bytes);
}

DictionaryTable ParseDictionary(std::string_view bytes) {
  DictionaryTable table;
  for (const std::u16string& line :
       platform::text::splitLines(platform::text::decodeUserFile(bytes))) {
    const std::size_t space = line.find(u' ');
    if (line.empty() || space == std::u16string::npos) continue;
    if (line.find(u' ', space + 1) != std::u16string::npos) continue;  // more than two fields
    DictionaryEntry e;
    e.Key = line.substr(0, space);
    e.Replacement = line.substr(space + 1);
    if (!e.Key.empty() && e.Key.front() == u'*') e.Mode += 1;
    if (!e.Key.empty() && e.Key.back() == u'*') e.Mode += 2;
    if (e.Mode & 1) e.Key.erase(0, 1);
    if ((e.Mode & 2) && !e.Key.empty()) e.Key.pop_back();
    // A key that is empty once its asterisks are gone ("*", "**", or a line starting with its
    // space) would match every token as an ending, beginning or part: skipped.
    if (e.Key.empty()) continue;
    table.push_back(std::move(e));
  }
  return table;
}

std::u16string SearchDictionary(std::u16string_view token, const DictionaryTable& table) {
  // The token lower-cased once for every *part* entry, not once an entry.
  std::u16string lowerToken;
  bool lowered = false;
  for (const DictionaryEntry& e : table) {
    switch (e.Mode) {
      case 0:
        if (token == e.Key) return e.Replacement;
        break;
      case 1:
        if (endsWith(token, e.Key)) {
          return std::u16string(token.substr(0, token.size() - e.Key.size())) + e.Replacement;
        }
        break;
      case 2:
        if (startsWith(token, e.Key))
          return e.Replacement + std::u16string(token.substr(e.Key.size()));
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
