// SPDX-License-Identifier: GPL-3.0-or-later
// Identifiers and variant coercions of the automation layer.
#include <gtest/gtest.h>

#include "platform/automation/Automation.h"

namespace au = platform::automation;

namespace {

// The same value serves the parsing, printing and byte tests. Its first three fields are numbers,
// so byte order matters for them; the last eight are plain bytes.
const au::Guid kSample{
    0x5F8F664E, 0x8618, 0x11D8, {0xA0, 0xA9, 0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7}};

TEST(Guid, ParsesWithOrWithoutBracesInAnyCase) {
  for (const char* text :
       {"{5F8F664E-8618-11D8-A0A9-0010DCE08DE7}", "5f8f664e-8618-11d8-a0a9-0010dce08de7",
        "{5f8F664e-8618-11D8-a0A9-0010DCe08DE7}"}) {
    std::optional<au::Guid> g = au::Guid::parse(text);
    ASSERT_TRUE(g) << text;
    EXPECT_EQ(*g, kSample) << text;
  }
  EXPECT_EQ(kSample.toString(), "{5F8F664E-8618-11D8-A0A9-0010DCE08DE7}");
  // The braced upper-case text that toString produces must itself be accepted by parse, so a
  // printed identifier can be read back.
  EXPECT_EQ(au::Guid::parse(kSample.toString()), kSample);
}

TEST(Guid, RejectsMalformedText) {
  // In order: nothing, empty braces, each brace without its partner, one digit short, one digit
  // long, a space for a hyphen, a hyphen one place late with the total length still right, a
  // letter outside A to F, and a leading plus sign, which general number parsers would take.
  for (const char* text :
       {"", "{}", "{5F8F664E-8618-11D8-A0A9-0010DCE08DE7", "5F8F664E-8618-11D8-A0A9-0010DCE08DE7}",
        "5F8F664E-8618-11D8-A0A9-0010DCE08DE", "5F8F664E-8618-11D8-A0A9-0010DCE08DE77",
        "5F8F664E 8618-11D8-A0A9-0010DCE08DE7", "5F8F664E-8618-11D8-A0A90-010DCE08DE7",
        "5F8F664G-8618-11D8-A0A9-0010DCE08DE7", "+F8F664E-8618-11D8-A0A9-0010DCE08DE7"}) {
    EXPECT_FALSE(au::Guid::parse(text)) << text;
  }
}

TEST(Guid, BytesAreInMemoryLayout) {
  // The three numeric fields are stored low byte first, so 0x5F8F664E gives 4E 66 8F 5F and 0x8618
  // gives 18 86. The last eight bytes keep the order in which they are written.
  std::vector<std::uint8_t> expected{0x4E, 0x66, 0x8F, 0x5F, 0x18, 0x86, 0xD8, 0x11,
                                     0xA0, 0xA9, 0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7};
  EXPECT_EQ(kSample.bytes(), expected);
}

struct IntCase {
  au::Variant in;
  std::int32_t code;
  std::int32_t value;
};

TEST(Variant, ToInt32) {
  // True converts to -1, not 1. Halves go to the even neighbour: 1.5 and 2.5 both give 2, and -3.5
  // gives -4. Text that is a number but too large (2147483648 is one past the maximum) is an
  // overflow, while text that is not wholly a number is a type mismatch. The minimum is written as
  // a subtraction because 2147483648 does not fit an int literal.
  const IntCase cases[] = {
      {std::monostate{}, 0, 0},
      {au::VariantBool::of(true), 0, -1},
      {au::VariantBool::of(false), 0, 0},
      {std::int16_t{-5}, 0, -5},
      {std::int32_t{2147483647}, 0, 2147483647},
      {std::u16string(u"42"), 0, 42},
      {std::u16string(u" \t-42 "), 0, -42},
      {std::u16string(u"+7"), 0, 7},
      {std::u16string(u"1.5"), 0, 2},
      {std::u16string(u"2.5"), 0, 2},
      {std::u16string(u"-3.5"), 0, -4},
      {std::u16string(u"1e3"), 0, 1000},
      {std::u16string(u"-2147483648"), 0, -2147483647 - 1},
      {std::u16string(u"2147483648"), au::kErrorOverflow, 0},
      {std::u16string(u"1e400"), au::kErrorOverflow, 0},
      {std::u16string(u""), au::kErrorTypeMismatch, 0},
      {std::u16string(u"  "), au::kErrorTypeMismatch, 0},
      {std::u16string(u"abc"), au::kErrorTypeMismatch, 0},
      {std::u16string(u"12abc"), au::kErrorTypeMismatch, 0},
      {std::u16string(u"."), au::kErrorTypeMismatch, 0},
      {std::u16string(u"inf"), au::kErrorTypeMismatch, 0},
      {std::u16string(u"0x10"), au::kErrorTypeMismatch, 0},
      {std::u16string(u"1 2"), au::kErrorTypeMismatch, 0},
  };
  for (const IntCase& c : cases) {
    std::int32_t out = 0;
    au::Status s = au::toInt32(c.in, out);
    EXPECT_EQ(s.code, c.code) << au::describe(c.in);
    // The converted value is compared only on success; a failed conversion must instead carry a
    // message beside its code.
    if (c.code == 0) {
      EXPECT_EQ(out, c.value) << au::describe(c.in);
    } else {
      EXPECT_FALSE(s.message.empty());
    }
  }
}

TEST(Variant, ToStringAndToBool) {
  const std::pair<au::Variant, std::u16string> strings[] = {
      {std::monostate{}, u""},
      {au::VariantBool::of(true), u"True"},
      {au::VariantBool::of(false), u"False"},
      {std::int16_t{-7}, u"-7"},
      {std::int32_t{123456}, u"123456"},
      {std::u16string(u"žluťoučký"), u"žluťoučký"},
  };
  for (const auto& [in, expected] : strings) {
    // Starting from junk proves that the conversion overwrites the output, which matters most for
    // the empty variant, whose expected text is itself empty.
    std::u16string out = u"junk";
    ASSERT_TRUE(au::toString(in, out).ok());
    EXPECT_EQ(out, expected) << au::describe(in);
  }

  // Numbers are true when they are not zero, also when given as text. The words are matched in any
  // case with surrounding blanks ignored, but only true and false count as words.
  const std::tuple<au::Variant, std::int32_t, bool> bools[] = {
      {std::monostate{}, 0, false},
      {std::int32_t{2}, 0, true},
      {std::u16string(u" TRUE "), 0, true},
      {std::u16string(u"false"), 0, false},
      {std::u16string(u"0"), 0, false},
      {std::u16string(u"-1"), 0, true},
      {std::u16string(u"yes"), au::kErrorTypeMismatch, false},
  };
  for (const auto& [in, code, expected] : bools) {
    // The output starts as the opposite of the expected value, so a conversion that reports
    // success without writing anything fails the test.
    bool out = !expected;
    EXPECT_EQ(au::toBool(in, out).code, code) << au::describe(in);
    if (code == 0) {
      EXPECT_EQ(out, expected) << au::describe(in);
    }
  }
}

TEST(Variant, DescribeQuotesAndEscapesStrings) {
  EXPECT_EQ(au::describe(std::monostate{}), "(empty)");
  EXPECT_EQ(au::describe(au::VariantBool::of(true)), "-1");
  EXPECT_EQ(au::describe(std::int32_t{-8192}), "-8192");
  // Quotes, backslashes and newlines get a backslash escape and other control characters a
  // hexadecimal one, while a letter such as č passes through as UTF-8.
  EXPECT_EQ(au::describe(std::u16string(u"a \"b\"\\\n\x01č")), "\"a \\\"b\\\"\\\\\\n\\x01č\"");
}

}  // namespace
