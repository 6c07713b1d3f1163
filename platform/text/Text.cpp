// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers: encodings, case mapping, rounding and number texts.
//
// Windows-1250 is converted with a table of our own rather than iconv: the table is total
// (every byte decodes, so a file never fails half-way), carries no conversion state and needs
// no locale data on the machine.
#include "platform/text/Text.h"

#include <glib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform::text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Bytes 0x80..0xFF of Windows-1250. The five bytes the code page leaves unassigned (0x81,
// 0x83, 0x88, 0x90, 0x98) decode to the C1 control of the same value, as the Windows
// conversion functions do, so every byte survives a round trip.
constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool isHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at bytes[i]. Returns the code point and advances i; a malformed
// sequence (bad lead, missing continuation, overlong form, surrogate, beyond U+10FFFF) gives
// nullopt and advances i past the lead byte and the continuation bytes that were valid, so
// each maximal bad subpart becomes one replacement character.
std::optional<char32_t> decodeUtf8At(std::string_view bytes, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return std::nullopt;
  }
  std::size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= bytes.size()) {
      i = j;
      return std::nullopt;
    }
    const auto b = static_cast<unsigned char>(bytes[j]);
    if ((b & 0xC0) != 0x80) {
      i = j;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
    // Reject overlong and out-of-range forms as early as the second byte allows.
    if (k == 0) {
      if ((b0 == 0xE0 && b < 0xA0) || (b0 == 0xED && b > 0x9F) || (b0 == 0xF0 && b < 0x90) ||
          (b0 == 0xF4 && b > 0x8F)) {
        i = j;
        return std::nullopt;
      }
    }
  }
  i = j;
  if (cp < min || cp > 0x10FFFF || isHighSurrogate(cp) || isLowSurrogate(cp)) {
    return std::nullopt;
  }
  return cp;
}

bool isBlank(char32_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool isDigit(char32_t c) {
  return c >= u'0' && c <= u'9';
}

// The leading-number scan over any character sequence (bytes or UTF-16 units).
template <typename Char>
double scanLeadingNumber(std::basic_string_view<Char> text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && isBlank(static_cast<char32_t>(text[i]))) ++i;
  bool negative = false;
  if (i < n && (text[i] == Char('+') || text[i] == Char('-'))) {
    negative = text[i] == Char('-');
    ++i;
  }
  std::string number;  // ASCII copy of the part that is read, sign excluded
  std::size_t mantissaDigits = 0;
  while (i < n && isDigit(static_cast<char32_t>(text[i]))) {
    number.push_back(static_cast<char>(text[i++]));
    ++mantissaDigits;
  }
  if (i < n && text[i] == Char('.')) {
    std::size_t j = i + 1;
    std::string fraction = ".";
    while (j < n && isDigit(static_cast<char32_t>(text[j]))) {
      fraction.push_back(static_cast<char>(text[j++]));
      ++mantissaDigits;
    }
    if (mantissaDigits > 0) {
      number += fraction;
      i = j;
    }
  }
  if (mantissaDigits == 0) return 0.0;
  // The exponent counts only when at least one digit follows "e", "e+" or "e-".
  if (i < n && (text[i] == Char('e') || text[i] == Char('E'))) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == Char('+') || text[j] == Char('-'))) {
      exponent.push_back(static_cast<char>(text[j++]));
    }
    const std::size_t digitsStart = j;
    while (j < n && isDigit(static_cast<char32_t>(text[j]))) {
      exponent.push_back(static_cast<char>(text[j++]));
    }
    if (j > digitsStart) number += exponent;
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                         std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large gives infinity (every integer conversion then fails); too small gives 0.
    const bool tiny = number.find("e-") != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace

// --- Encodings -------------------------------------------------------------------------------

std::u16string fromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto cp = decodeUtf8At(utf8, i);
    appendUtf16(out, cp ? *cp : kReplacement);
  }
  return out;
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      c = kReplacement;  // an unpaired surrogate has no UTF-8 form
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string fromCp1250(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(b < 0x80 ? static_cast<char16_t>(b) : kCp1250High[b - 0x80]);
  }
  return out;
}

std::optional<std::uint8_t> cp1250Code(char16_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (std::size_t k = 0; k < kCp1250High.size(); ++k) {
    if (kCp1250High[k] == c) return static_cast<std::uint8_t>(0x80 + k);
  }
  return std::nullopt;
}

std::string toCp1250(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A surrogate pair is one character and becomes one '?'.
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
    const auto code = cp1250Code(c);
    out.push_back(code ? static_cast<char>(*code) : '?');
  }
  return out;
}

bool looksLikeUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return true;
  bool high = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) high = true;
    if (!decodeUtf8At(bytes, i)) return false;
  }
  return high;
}

std::u16string decodeUserFile(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return fromUtf8(bytes.substr(3));
  return looksLikeUtf8(bytes) ? fromUtf8(bytes) : fromCp1250(bytes);
}

std::vector<std::u16string> splitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// --- Case mapping ----------------------------------------------------------------------------

namespace {

// Maps each character, surrogate pairs as one code point. A mapping that would change the
// number of UTF-16 units (none exists in Unicode's simple mappings today) keeps the original.
template <typename Map>
std::u16string mapCase(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      const char32_t mapped = map(cp);
      appendUtf16(out, mapped >= 0x10000 ? mapped : cp);
      ++i;
    } else {
      const char32_t mapped = map(c);
      out.push_back(mapped < 0x10000 && !isHighSurrogate(mapped) && !isLowSurrogate(mapped)
                        ? static_cast<char16_t>(mapped)
                        : c);
    }
  }
  return out;
}

char32_t lowerCp(char32_t c) {
  return g_unichar_tolower(c);
}
char32_t upperCp(char32_t c) {
  return g_unichar_toupper(c);
}

}  // namespace

char16_t toLower(char16_t c) {
  return mapCase(std::u16string_view(&c, 1), lowerCp)[0];
}
char16_t toUpper(char16_t c) {
  return mapCase(std::u16string_view(&c, 1), upperCp)[0];
}
std::u16string toLower(std::u16string_view text) {
  return mapCase(text, lowerCp);
}
std::u16string toUpper(std::u16string_view text) {
  return mapCase(text, upperCp);
}

std::u16string trimSpaces(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(u' ');
  return std::u16string(text.substr(first, last - first + 1));
}

// --- Numbers ---------------------------------------------------------------------------------

double leadingNumber(std::u16string_view text) {
  return scanLeadingNumber(text);
}
double leadingNumber(std::string_view text) {
  return scanLeadingNumber(text);
}

namespace {
std::u16string asciiToU16(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}
}  // namespace

std::u16string spacedNumber(std::int64_t n) {
  return asciiToU16(n < 0 ? std::to_string(n) : " " + std::to_string(n));
}

std::u16string plainNumber(std::int64_t n) {
  return asciiToU16(std::to_string(n));
}

}  // namespace platform::text
