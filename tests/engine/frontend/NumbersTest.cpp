#include "engine/frontend/Numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/Text.h"

namespace mluvix {
namespace {

std::string utf8(const std::optional<std::u16string>& s) {
  return s ? platform::text::toUtf8(*s) : std::string("(fails)");
}

class Numbers : public ::testing::Test {
 protected:
  void SetUp() override { BuildNumeralTables(tables); }
  NumeralTables tables;
};

TEST_F(Numbers, SpellNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "nula"},
      {"00", "nulanula"},
      {"000", "nulanulanula"},
      {"007", "nulanulasedum"},
      {"10", "deset"},
      {"11", "jedenáct"},
      {"17", "sedumnáct"},
      {"20", "dvacet"},
      {"21", "dvacetjedna"},
      {"99", "devadesátdevět"},
      {"100", "sto "},
      {"110", "sto deset"},
      {"115", "sto patnáct"},
      {"200", "dvěstě"},
      {"201", "dvěstějedna"},
      {"300", "třista "},
      {"468", "čtyřista šedesátosum"},
      {"999", "devětset devadesátdevět"},
      {"0100", "nulasto "},
      {"1000", "tisíc "},
      {"1001", "tisíc jedna"},
      {"2000", "dvatisíce "},
      {"2500", "dvatisíce pětset "},
      {"4321", "čtyřitisíce třista dvacetjedna"},
      {"5000", "pěttisíc "},
      {"9999", "devěttisíc devětset devadesátdevět"},
      {"10000", "deset nulanulanula "},
      {"12345", "dvanáct třista čtyřicetpět "},
      {"010000", "nuladeset nulanulanula "},
      {"1000000", "jedna nulanulanula nulanulanula "},
      {"2147483647", "dva sto čtyřicetsedum čtyřista osumdesáttři šestset čtyřicetsedum "},
      {"2147483648", "(fails)"},
      {"99999999999999999999", "(fails)"},
      {"00000000000000000001",
       "nulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanula"
       "nulajedna"},
  };
  for (const auto& [digits, expected] : cases) {
    EXPECT_EQ(utf8(SpellNumber(tables, platform::text::fromUtf8(digits))), expected) << digits;
  }
}

TEST_F(Numbers, ExpandNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ahoj", "ahoj"},
      {"12", " dvanáct"},
      {"a12b", "a dvanáct b"},
      {"1a2", " jedna a dva"},
      {"100x", " sto  x"},  // the number's own trailing space, then the separator
      {"x2147483648y", "(fails)"},
      {"3x2147483648", "(fails)"},
      {"Ⅻ١٢", "Ⅻ١٢"},  // only the digits 0 to 9 are numbers
  };
  for (const auto& [word, expected] : cases) {
    EXPECT_EQ(utf8(ExpandNumbers(tables, platform::text::fromUtf8(word))), expected) << word;
  }
}

}  // namespace
}  // namespace mluvix
