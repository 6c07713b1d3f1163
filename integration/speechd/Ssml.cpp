// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/Ssml.h"

#include <cstdint>

namespace mluvix::speechd {

namespace {

// Splits a message's SSML into pieces of plain text, ending a piece at each named mark. One pass
// over the input drops tags and comments, decodes entities and appends every other byte to the
// last piece. Tags are read by small helpers that work on the text between the angle brackets, and
// attribute values go through the same entity decoder as the spoken text. Malformed input raises
// no error: an unknown entity stays as literal text, and an unclosed tag or comment ends the parse
// with the pieces gathered so far.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':' || c == '.';
}

// Expects a code point up to 0x10FFFF that is no surrogate, which decodeEntity checks first.
// U+010D takes the two-byte branch and gives 0xC4 0x8D.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the entity at the start of s (which starts with '&'); returns the bytes it took, or 0
// when it is not one this reader knows.
std::size_t decodeEntity(std::string_view s, std::string& out) {
  const std::size_t semi = s.find(';');
  // The bound keeps a bare ampersand from pairing with a semicolon far along in the text: at most
  // 11 characters may stand between them.
  if (semi == std::string_view::npos || semi > 12) return 0;
  const std::string_view name = s.substr(1, semi - 1);
  struct Named {
    std::string_view name;
    char c;
  };
  static constexpr Named kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const Named& n : kNamed) {
    if (name == n.name) {
      out += n.c;
      return semi + 1;
    }
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t cp = 0;
  for (char c : digits) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) return 0;
    cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    // Checked after every digit, so cp is at most 0x10FFFF before the next multiplication and a
    // long run of digits cannot overflow 32 bits.
    if (cp > 0x10FFFF) return 0;
  }
  // Surrogates and NUL are no characters to speak.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  appendUtf8(out, cp);
  return semi + 1;
}

// The value of attribute `want` inside a tag's text (between "<" and ">").
bool attribute(std::string_view tag, std::string_view want, std::string& value) {
  std::size_t i = 0;
  while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') ++i;  // the tag's own name
  while (i < tag.size()) {
    while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
    const std::size_t nameStart = i;
    while (i < tag.size() && isNameChar(tag[i])) ++i;
    const std::string_view name = tag.substr(nameStart, i - nameStart);
    // A character that cannot be part of a name is stepped over, otherwise the loop would never
    // advance.
    if (name.empty()) {
      ++i;
      continue;
    }
    while (i < tag.size() && isSpace(tag[i])) ++i;
    // An attribute without a value is passed over; i already stands at whatever follows it.
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size()) return false;
    std::string_view raw;
    if (tag[i] == '"' || tag[i] == '\'') {
      const char quote = tag[i++];
      const std::size_t end = tag.find(quote, i);
      if (end == std::string_view::npos) return false;
      raw = tag.substr(i, end - i);
      i = end + 1;
    } else {
      // An unquoted value ends at white space or a slash, so the slash of a self-closing tag is
      // not taken into it.
      const std::size_t start = i;
      while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/') ++i;
      raw = tag.substr(start, i - start);
    }
    if (name == want) {
      // The caller's string is touched only on a match. An empty value still counts as found.
      value.clear();
      for (std::size_t k = 0; k < raw.size();) {
        if (raw[k] == '&') {
          if (std::size_t used = decodeEntity(raw.substr(k), value)) {
            k += used;
            continue;
          }
        }
        value += raw[k++];
      }
      return true;
    }
  }
  return false;
}

// Skips a leading slash, so opening and closing tags give the same name; a caller that must tell
// them apart looks at the tag itself.
std::string_view tagName(std::string_view tag) {
  std::size_t i = 0;
  if (i < tag.size() && tag[i] == '/') ++i;
  const std::size_t start = i;
  while (i < tag.size() && isNameChar(tag[i])) ++i;
  return tag.substr(start, i - start);
}

// Tags that become a space in the text. Without it, two paragraphs holding "one" and "two" with
// nothing between them would be read as "onetwo".
bool separatesWords(std::string_view name) {
  return name == "p" || name == "s" || name == "break" || name == "br" || name == "speak" ||
         name == "paragraph" || name == "sentence";
}

}  // namespace

std::vector<SpeechPiece> parseSsml(std::string_view ssml) {
  // Starts with one empty piece, so back() is valid throughout and the result is never empty.
  std::vector<SpeechPiece> pieces(1);
  for (std::size_t i = 0; i < ssml.size();) {
    const char c = ssml[i];
    if (c == '<') {
      std::size_t end;
      // Comments are recognised before tags because they may contain ">", which would end a tag
      // early.
      if (ssml.substr(i).starts_with("<!--")) {
        end = ssml.find("-->", i + 4);
        if (end == std::string_view::npos) break;
        i = end + 3;
        continue;
      }
      end = ssml.find('>', i + 1);
      if (end == std::string_view::npos) break;  // markup to the end: never spoken
      const std::string_view tag = ssml.substr(i + 1, end - i - 1);
      i = end + 1;
      const std::string_view name = tagName(tag);
      std::string markName;
      // The mark belongs to the text before it: "a", a mark named m1, then "b" give the piece "a"
      // with mark m1 and the piece "b" without one. A mark at the very end leaves an empty last
      // piece.
      if (name == "mark" && !tag.starts_with('/') && attribute(tag, "name", markName)) {
        pieces.back().mark = std::move(markName);
        pieces.back().hasMark = true;
        pieces.emplace_back();
      } else if (separatesWords(name)) {
        pieces.back().text += ' ';
      }
      continue;
    }
    if (c == '&') {
      if (std::size_t used = decodeEntity(ssml.substr(i), pieces.back().text)) {
        i += used;
        continue;
      }
    }
    // Going byte by byte is enough for UTF-8, since "<" and "&" never occur inside a multi-byte
    // character.
    pieces.back().text += c;
    ++i;
  }
  return pieces;
}

}  // namespace mluvix::speechd
