// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers shared by the engine and the game: encodings, case mapping, rounding and the
// leading-number reading. Text inside the system is UTF-16 (std::u16string), as automation
// strings are; files are Windows-1250 or UTF-8.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// --- Encodings -------------------------------------------------------------------------------

std::u16string fromUtf8(std::string_view utf8);  // invalid bytes become U+FFFD
std::string toUtf8(std::u16string_view text);

std::u16string fromCp1250(std::string_view bytes);
// Characters Windows-1250 cannot hold become '?'.
std::string toCp1250(std::u16string_view text);
// The Windows-1250 code of one character, or nullopt when the code page has none.
std::optional<std::uint8_t> cp1250Code(char16_t c);

// Files users write: a file that is valid UTF-8 and holds a byte at 0x80 or above (or starts
// with a UTF-8 byte-order mark, which is dropped) is UTF-8, any other is Windows-1250.
bool looksLikeUtf8(std::string_view bytes);
std::u16string decodeUserFile(std::string_view bytes);

// Splits at CR, CR LF and LF. A final line break does not produce an empty last line.
std::vector<std::u16string> splitLines(std::u16string_view text);

// --- Case mapping (Unicode simple case mapping, never the process locale) ---------------------

char16_t toLower(char16_t c);
char16_t toUpper(char16_t c);
std::u16string toLower(std::u16string_view text);
std::u16string toUpper(std::u16string_view text);

// Leading and trailing spaces removed (space character only, as the platform's Trim).
std::u16string trimSpaces(std::u16string_view text);

// --- Numbers -------------------------------------------------------------------------------

// Nearest integer, halves to even. Explicit, so that the result does not depend on the
// thread's floating-point rounding mode. Inline: the renderer calls it for every sample.
inline double roundHalfEven(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff < 0.5) return f;
  if (diff > 0.5) return f + 1.0;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}
// Conversions that fail (nullopt) outside the target range or for NaN.
inline std::optional<std::int16_t> to16(double x) {
  if (std::isnan(x)) return std::nullopt;
  const double r = roundHalfEven(x);
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(r);
}
inline std::optional<std::int32_t> to32(double x) {
  if (std::isnan(x)) return std::nullopt;
  const double r = roundHalfEven(x);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

// The leading number of a text: leading blanks (space, tab, CR, LF) skipped, an optional
// sign, digits, an optional decimal point with digits, an optional exponent (e or E, optional
// sign, digits). A text that does not start with a number gives 0.
double leadingNumber(std::u16string_view text);
double leadingNumber(std::string_view text);

// Decimal text of an integer: SpacedNumber style puts a space before a non-negative number,
// PlainNumber style puts nothing; both put "-" before a negative one.
std::u16string spacedNumber(std::int64_t n);
std::u16string plainNumber(std::int64_t n);

}  // namespace platform::text
