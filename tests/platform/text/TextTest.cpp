// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace t = platform::text;

namespace {

// --- Leading number --------------------------------------------------------------------------

struct NumberCase {
  // Read as a NUL-terminated string, so a case cannot hold a NUL character inside its text.
  const char* text;
  double value;
};

// Adds nothing to the gtest base. It gives TEST_P and INSTANTIATE_TEST_SUITE_P a common name, and
// the test body runs once for each NumberCase in the list.
class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
  const auto& c = GetParam();
  // The same text goes through the narrow and the UTF-16 overload, so a change to one that the
  // other does not follow fails here. EXPECT_DOUBLE_EQ allows a few units in the last place and
  // treats two equal infinities as equal.
  EXPECT_DOUBLE_EQ(t::leadingNumber(std::string_view(c.text)), c.value) << '"' << c.text << '"';
  EXPECT_DOUBLE_EQ(t::leadingNumber(t::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

// Reading takes the longest valid number and drops the rest. "1e" and "1e+" give 1 because an
// exponent without digits is not part of the number, and "12.5.3" stops at the second point.
// Spaces, tabs and line breaks may come before the number but not between sign and digits, so "-
// 3" is 0. Too large a value becomes infinity, too small a one 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumber,
    ::testing::Values(NumberCase{"1e5x", 100000}, NumberCase{".5", 0.5}, NumberCase{"-3", -3},
                      NumberCase{"abc", 0}, NumberCase{"\t12", 12}, NumberCase{"e5", 0},
                      NumberCase{"1e", 1}, NumberCase{"1e+", 1}, NumberCase{"1e-2", 0.01},
                      NumberCase{"2E3", 2000}, NumberCase{"+7", 7}, NumberCase{"  \r\n 42ab", 42},
                      NumberCase{"12.5.3", 12.5}, NumberCase{"5.", 5}, NumberCase{".", 0},
                      NumberCase{"-", 0}, NumberCase{"-.25", -0.25}, NumberCase{"", 0},
                      NumberCase{"0", 0}, NumberCase{"007", 7}, NumberCase{"1,5", 1},
                      NumberCase{"3 4", 3}, NumberCase{"x1", 0}, NumberCase{"1e400", HUGE_VAL},
                      NumberCase{"1e-400", 0}, NumberCase{"- 3", 0}));

TEST(LeadingNumberText, IgnoresNonAsciiDigitsAndLocale) {
  // A decimal comma in the process locale must not change the reading; "." is the point.
  EXPECT_DOUBLE_EQ(t::leadingNumber(u"\u0661\u0662"), 0);  // Arabic-Indic digits are no digits
  EXPECT_DOUBLE_EQ(t::leadingNumber(u"3.75ě"), 3.75);
}

// --- Rounding and conversions ----------------------------------------------------------------

TEST(Rounding, HalvesGoToEven) {
  // A tie goes to the even neighbour: 1.5 and 2.5 both give 2. 1e300 must come back unchanged,
  // which rules out rounding by way of an integer type. EXPECT_EQ holds 0.0 and -0.0 equal, so the
  // sign of a zero result is not checked.
  const std::vector<std::pair<double, double>> cases = {
      {0.5, 0}, {1.5, 2}, {2.5, 2},   {-0.5, -0.0}, {-1.5, -2},    {-2.5, -2},
      {2.4, 2}, {2.6, 3}, {-2.6, -3}, {0.0, 0},     {1e300, 1e300}};
  for (const auto& [in, out] : cases) EXPECT_EQ(t::roundHalfEven(in), out) << in;
  // NaN compares unequal even to itself, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(t::roundHalfEven(std::nan(""))));
}

TEST(Rounding, To16FailsOutsideItsRangeAndForNaN) {
  // The range applies to the rounded value. 32767.5 ties to the even 32768, which does not fit,
  // while -32768.5 ties to the even -32768, which does; -32768.51 rounds to -32769 and fails.
  const std::vector<std::pair<double, std::optional<std::int16_t>>> cases = {
      {32767.0, 32767},        {32767.4, 32767},   {32767.5, std::nullopt},
      {-32768.0, -32768},      {-32768.5, -32768}, {-32768.51, std::nullopt},
      {40000, std::nullopt},   {2.5, 2},           {std::nan(""), std::nullopt},
      {HUGE_VAL, std::nullopt}};
  for (const auto& [in, out] : cases) EXPECT_EQ(t::to16(in), out) << in;
}

TEST(Rounding, To32FailsOutsideItsRangeAndForNaN) {
  // The same ties at the 32-bit limits; a double holds these halves exactly. The smallest value is
  // written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int literal.
  const std::vector<std::pair<double, std::optional<std::int32_t>>> cases = {
      {2147483647.0, 2147483647},       {2147483647.5, std::nullopt},
      {-2147483648.0, -2147483647 - 1}, {-2147483648.5, -2147483647 - 1},
      {-2147483649.0, std::nullopt},    {3.5, 4},
      {std::nan(""), std::nullopt},     {-HUGE_VAL, std::nullopt}};
  for (const auto& [in, out] : cases) EXPECT_EQ(t::to32(in), out) << in;
}

TEST(NumberTexts, SpacedAndPlain) {
  // Zero and positive numbers get a space where a negative one has its minus sign.
  EXPECT_EQ(t::spacedNumber(5), u" 5");
  EXPECT_EQ(t::spacedNumber(0), u" 0");
  EXPECT_EQ(t::spacedNumber(-12), u"-12");
  EXPECT_EQ(t::plainNumber(5), u"5");
  EXPECT_EQ(t::plainNumber(-12), u"-12");
  // The smallest 64-bit value has no positive counterpart in its own type, so negating it before
  // taking the digits would overflow.
  EXPECT_EQ(t::plainNumber(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

// --- Encodings -------------------------------------------------------------------------------

TEST(Utf8, RoundTripsAllPlanes) {
  // U+1F600 is a surrogate pair in UTF-16 but one four-byte sequence in UTF-8, so the conversion
  // has to join the pair first.
  const std::u16string text = u"Příliš žluťoučký kůň \u20AC \U0001F600";
  EXPECT_EQ(t::fromUtf8(t::toUtf8(text)), text);
  EXPECT_EQ(t::toUtf8(u"ž"), "\xC5\xBE");
  EXPECT_EQ(t::toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
  // A sequence cut short gives one U+FFFD for the part that was still valid, as with E2 82. Where
  // the second byte is already not allowed after the first, each byte gives its own: ED A0 80
  // becomes three.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                                      // byte that never starts a sequence
      {"\xC5", u"\uFFFD"},                                // truncated at the end
      {"\xC5z", u"\uFFFDz"},                              // continuation missing
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                            // truncated three-byte sequence
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(t::fromUtf8(in), out) << in;
  // An unpaired surrogate has no UTF-8 form.
  EXPECT_EQ(t::toUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Cp1250, DecodesEveryByteAndRoundTrips) {
  std::string all;
  // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
  // never end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string decoded = t::fromCp1250(all);
  ASSERT_EQ(decoded.size(), 256u);
  // Getting every byte back requires 256 different characters, so bytes to which Windows-1250
  // assigns nothing need a character of their own too; 0x81 becomes U+0081.
  EXPECT_EQ(t::toCp1250(decoded), all);
  // Czech letters at their Windows-1250 places.
  const std::vector<std::pair<unsigned char, char16_t>> letters = {
      {0x8A, u'Š'}, {0x9A, u'š'}, {0x8E, u'Ž'}, {0x9E, u'ž'}, {0xC8, u'Č'},          {0xE8, u'č'},
      {0xD8, u'Ř'}, {0xF8, u'ř'}, {0xEC, u'ě'}, {0xF9, u'ů'}, {0xEF, u'ď'},          {0x9D, u'ť'},
      {0xF2, u'ň'}, {0xE1, u'á'}, {0xFD, u'ý'}, {0x80, u'€'}, {0x81, char16_t(0x81)}};
  for (const auto& [byte, ch] : letters) {
    // The byte is unsigned, so values from 0x80 up index the decoded text directly instead of
    // turning negative.
    EXPECT_EQ(decoded[byte], ch) << int(byte);
    EXPECT_EQ(t::cp1250Code(ch), byte) << int(byte);
  }
}

TEST(Cp1250, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(t::toCp1250(u"a\u0416b"), "a?b");  // Cyrillic
  EXPECT_EQ(t::toCp1250(u"\U0001F600"), "?");  // one character, one '?'
  // The empty result tells a character the code page lacks from a real question mark, which the
  // converted string cannot do.
  EXPECT_EQ(t::cp1250Code(u'\u0416'), std::nullopt);
}

TEST(UserFiles, ChoosesTheEncodingByContent) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::u16string text;
  };
  // Pure ASCII does not count as UTF-8; it takes a byte-order mark or a valid high-byte sequence.
  // One invalid sequence decides for the whole text: in C5 BE 6F E8 the valid first pair is read
  // as Windows-1250 as well. The letter after E8 is written \x65 because a plain e would extend
  // the hex escape.
  const std::vector<Case> cases = {
      {"kun;k\xC5\xAF\xC5\x88", true, u"kun;kůň"},  // valid UTF-8 with high bytes
      {"\xE8\x65rn\xFD", false, u"černý"},          // Windows-1250
      {"\xEF\xBB\xBFplain", true, u"plain"},        // BOM (dropped), ASCII after it
      {"plain", false, u"plain"},                   // ASCII: both readings agree
      {"\xEF\xBB\xBF\xC5\xBE", true, u"ž"},         // BOM + UTF-8
      {"\xC5\xBEo\xE8", false, u"Ĺľoč"},            // not valid UTF-8: Windows-1250
      {"\xC3", false, u"Ă"},                        // truncated sequence at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::looksLikeUtf8(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(t::decodeUserFile(c.bytes), c.text) << c.bytes;
  }
}

TEST(Lines, SplitAtCrCrLfAndLf) {
  using V = std::vector<std::u16string>;
  // A break ends a line rather than separating two, so a final break adds no empty line: "\n" is
  // one empty line and "" is none. CR LF counts as one break, but in "a\n\r\nb" the LF before it
  // is a break of its own, which leaves an empty line between a and b.
  const std::vector<std::pair<std::u16string, V>> cases = {
      {u"a\r\nb\r\n", V{u"a", u"b"}},
      {u"a\nb", V{u"a", u"b"}},
      {u"a\rb\r", V{u"a", u"b"}},
      {u"a\n\nb", V{u"a", u"", u"b"}},
      {u"a\r\rb", V{u"a", u"", u"b"}},
      {u"a\n\r\nb", V{u"a", u"", u"b"}},
      {u"\n", V{u""}},
      {u"", V{}},
      {u"one", V{u"one"}},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(t::splitLines(in), out) << t::toUtf8(in);
}

// --- Case mapping ----------------------------------------------------------------------------

TEST(CaseMapping, CzechAndSlovakLettersWithoutLocale) {
  EXPECT_EQ(t::toLower(u"ŘÍŠE ŽLUŤOUČKÝ ĎÁBEL ŇŮĚÄÔĽĹŔ"), u"říše žluťoučký ďábel ňůěäôľĺŕ");
  EXPECT_EQ(t::toUpper(u"říše žluťoučký ďábel ňůěäôľĺŕ"), u"ŘÍŠE ŽLUŤOUČKÝ ĎÁBEL ŇŮĚÄÔĽĹŔ");
  // The single-character overload returns one code unit, so a mapping that needs two letters
  // leaves the character as it is.
  EXPECT_EQ(t::toUpper(u'ß'), u'ß');  // simple mapping only: no "SS"
  EXPECT_EQ(t::toUpper(u'i'), u'I');  // never the Turkish dotted capital
  EXPECT_EQ(t::toLower(u'1'), u'1');
  EXPECT_EQ(t::toLower(u"\U00010400"), u"\U00010428");  // a pair maps as one code point
}

TEST(Trim, OnlySpaces) {
  EXPECT_EQ(t::trimSpaces(u"  a b  "), u"a b");
  // A tab is not a space here and also stops the trimming, unlike in leadingNumber, which skips
  // it.
  EXPECT_EQ(t::trimSpaces(u"\ta\t"), u"\ta\t");
  EXPECT_EQ(t::trimSpaces(u"   "), u"");
}

}  // namespace
