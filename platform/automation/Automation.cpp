// SPDX-License-Identifier: GPL-3.0-or-later
// Identifiers, variant coercions and late binding of the automation layer.
#include "platform/automation/Automation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text/Text.h"

namespace platform::automation {

namespace {

// Parses and prints GUIDs, converts variants to numbers, text and Booleans, and calls an object's
// member by name. The coercions test the variant's alternatives in turn and leave the string for
// last, where parseWholeNumber decides whether it is a number. Failures come back as a Status with
// a runtime error code, or as nullopt from the parsers. The caller should read an output value
// only after success.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits from text at pos; false when any is not a hex digit.
bool readHex(std::string_view text, std::size_t& pos, int digits, std::uint64_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i, ++pos) {
    // Text that ends early counts as a bad digit, so the read never passes the end. On failure pos
    // stays at the offending character.
    int v = pos < text.size() ? hexValue(text[pos]) : -1;
    if (v < 0) return false;
    out = out * 16 + static_cast<std::uint64_t>(v);
  }
  return true;
}

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A string that is a number as a whole: blanks around it, an optional sign, digits with an
// optional decimal point, an optional exponent. Anything else is not a number, so that "12abc"
// or "" reach a numeric parameter as a type mismatch instead of a silent 12 or 0.
std::optional<double> parseWholeNumber(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  // Empty or all-blank text is refused here, which is why "" is a type mismatch although an empty
  // variant converts to 0.
  if (b == e) return std::nullopt;
  std::string ascii;
  for (std::size_t i = b; i < e; ++i) {
    char16_t c = text[i];
    bool allowed =
        (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    if (!allowed) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  // strtod also accepts hex floats, "inf" and "nan"; none of those can pass the filter above.
  const char* start = ascii.c_str();
  char* end = nullptr;
  double value = std::strtod(start, &end);
  // strtod stops at the first character it cannot use, so "1-2" and "1e" pass the character filter
  // but leave a rest and are refused here.
  if (end != start + ascii.size()) return std::nullopt;
  bool hasDigit = false;
  for (char c : ascii) hasDigit = hasDigit || (c >= '0' && c <= '9');
  if (!hasDigit) return std::nullopt;
  return value;  // out of range (even infinite) fails later as an overflow
}

Status overflow() {
  return Status::error(kErrorOverflow, "Overflow");
}
Status typeMismatch() {
  return Status::error(kErrorTypeMismatch, "Type mismatch");
}

}  // namespace

// --- Guid ----------------------------------------------------------------------------------

std::optional<Guid> Guid::parse(std::string_view text) {
  if (!text.empty() && text.front() == '{') {
    // An opening brace needs its closing one; the size test keeps a lone "{" from making the
    // length below wrap around.
    if (text.size() < 2 || text.back() != '}') return std::nullopt;
    text = text.substr(1, text.size() - 2);
  }
  // 32 hex digits and 4 dashes. A closing brace without an opening one makes 37 characters and
  // fails here.
  if (text.size() != 36) return std::nullopt;
  Guid g;
  std::size_t pos = 0;
  std::uint64_t v = 0;
  // Consumes one character whether or not it is a dash; a mismatch ends the parse, so the position
  // no longer matters then.
  auto dash = [&] { return pos < text.size() && text[pos++] == '-'; };
  if (!readHex(text, pos, 8, v)) return std::nullopt;
  g.data1 = static_cast<std::uint32_t>(v);
  if (!dash() || !readHex(text, pos, 4, v)) return std::nullopt;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!dash() || !readHex(text, pos, 4, v)) return std::nullopt;
  g.data3 = static_cast<std::uint16_t>(v);
  if (!dash()) return std::nullopt;
  for (int i = 0; i < 8; ++i) {
    // The fourth dash stands after the first two bytes of data4, as in "A0A9-0010DCE08DE7".
    if (i == 2 && !dash()) return std::nullopt;
    if (!readHex(text, pos, 2, v)) return std::nullopt;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  return g;
}

std::string Guid::toString() const {
  // The text is 38 characters with braces and dashes, plus the terminating zero.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                data4[5], data4[6], data4[7]);
  return buf;
}

std::vector<std::uint8_t> Guid::bytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(16);
  // Shifting writes the low byte first on any host: 0x5F8F664E becomes 4E 66 8F 5F. data4 is
  // already a byte sequence and is copied in order.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(data1 >> (8 * i)));
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(data2 >> (8 * i)));
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(data3 >> (8 * i)));
  out.insert(out.end(), data4, data4 + 8);
  return out;
}

// --- Variant coercions ---------------------------------------------------------------------

Status toInt32(const Variant& v, std::int32_t& out) {
  if (std::holds_alternative<std::monostate>(v)) {
    out = 0;  // an empty argument converts to 0, as an uninitialised variant does
  } else if (auto* b = std::get_if<VariantBool>(&v)) {
    // True becomes -1, not 1, because the stored 16-bit value is widened as it is.
    out = b->value;
  } else if (auto* s = std::get_if<std::int16_t>(&v)) {
    out = *s;
  } else if (auto* i = std::get_if<std::int32_t>(&v)) {
    out = *i;
  } else {
    std::optional<double> d = parseWholeNumber(std::get<std::u16string>(v));
    if (!d) return typeMismatch();
    // Fractions round to the nearest integer, halves to even (the default rounding mode).
    double r = std::nearbyint(*d);
    // The test is made after rounding and before the cast, since casting a double outside the
    // range is undefined. "2147483647.4" rounds down and fits, while "2147483647.5" rounds up to
    // 2147483648 and overflows. Written as a negated range, it also catches infinity, which strtod
    // gives for "1e999".
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return overflow();
    out = static_cast<std::int32_t>(r);
  }
  return Status::success();
}

// Each alternative has a text form, so this conversion always succeeds; the Status keeps it in
// line with the other coercions.
Status toString(const Variant& v, std::u16string& out) {
  if (std::holds_alternative<std::monostate>(v)) {
    out.clear();
  } else if (auto* b = std::get_if<VariantBool>(&v)) {
    out = b->isTrue() ? u"True" : u"False";
  } else if (auto* s = std::get_if<std::int16_t>(&v)) {
    out = platform::text::fromUtf8(std::to_string(*s));
  } else if (auto* i = std::get_if<std::int32_t>(&v)) {
    out = platform::text::fromUtf8(std::to_string(*i));
  } else {
    out = std::get<std::u16string>(v);
  }
  return Status::success();
}

// Strings are handled apart from the other types, because they may hold the words "true" and
// "false" as well as a number. All other alternatives go through toInt32, where empty is 0 and
// therefore false.
Status toBool(const Variant& v, bool& out) {
  if (auto* str = std::get_if<std::u16string>(&v)) {
    std::u16string lower;
    for (char16_t c : *str) lower.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    std::size_t b = lower.find_first_not_of(u" \t\r\n");
    // When the string is all blanks, both searches return npos; the next line tests b before the
    // subtraction uses e.
    std::size_t e = lower.find_last_not_of(u" \t\r\n");
    std::u16string trimmed = b == std::u16string::npos ? u"" : lower.substr(b, e - b + 1);
    if (trimmed == u"true") {
      out = true;
      return Status::success();
    }
    if (trimmed == u"false") {
      out = false;
      return Status::success();
    }
    std::optional<double> d = parseWholeNumber(*str);
    if (!d) return typeMismatch();
    // The unrounded number is tested, so "0.4" is true here although toInt32 turns the same string
    // into 0. Numbers beyond the 32-bit range are also accepted.
    out = *d != 0;
    return Status::success();
  }
  std::int32_t n = 0;
  Status s = toInt32(v, n);
  out = n != 0;
  return s;
}

// Booleans show their stored number, so true is "-1" where toString would give "True". Only
// strings get quotes, which tells the number 5 from the text "5".
std::string describe(const Variant& v) {
  if (std::holds_alternative<std::monostate>(v)) return "(empty)";
  if (auto* b = std::get_if<VariantBool>(&v)) return std::to_string(b->value);
  if (auto* s = std::get_if<std::int16_t>(&v)) return std::to_string(*s);
  if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  std::string text = platform::text::toUtf8(std::get<std::u16string>(v));
  std::string out = "\"";
  // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fall
  // under the control-character test; they are copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Remaining control characters become four visible characters: byte 0x1B is written as
        // \x1B.
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

// --- Late binding --------------------------------------------------------------------------

Status callByName(Dispatch& object, std::u16string_view name, std::span<const Variant> args,
                  Variant* result) {
  DispId id = 0;
  Status s = object.GetIDsOfNames(name, id);
  // An unknown name ends the call with the object's own status, and Invoke is not reached.
  if (!s.ok()) return s;
  Variant ignored;
  // Invoke needs a real Variant to write to, so a null result is replaced by a local one that is
  // thrown away.
  return object.Invoke(id, args, result ? *result : ignored);
}

}  // namespace platform::automation
