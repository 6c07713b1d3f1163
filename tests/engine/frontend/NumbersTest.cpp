// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frontend/Numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Text.h"

namespace mluvix {
namespace {

// Converts results back to UTF-8 so they compare by content with the narrow literals in the tables
// and print readably when a check fails.
std::string utf8(const std::u16string& s) {
  return platform::text::toUtf8(s);
}

// Both functions under test read the numeral tables, so SetUp fills them before each test body;
// every test gets a fixture of its own and shares no state with the other.
class Numbers : public ::testing::Test {
 protected:
  void SetUp() override { BuildNumeralTables(tables); }
  NumeralTables tables;
};

TEST_F(Numbers, SpellNumber) {
  // Spaces are part of each expected result: 100 gives "sto " but 200 gives "dvěstě". From 10000
  // up, digits are grouped in threes from the right and each group ends in a space, so 12345 is 12
  // then 345. The value decides whether to group, but leading zeros then count as digits:
  // 0002147483648 splits as 0, 002, 147, 483, 648, while nineteen zeros and a 1 stay ungrouped.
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
      // Above the largest signed 32-bit value: groups of three as from 10,000 on, no failure.
      {"2147483648", "dva sto čtyřicetsedum čtyřista osumdesáttři šestset čtyřicetosum "},
      {"1234567890123",
       "jedna dvěstětřicetčtyři pětset šedesátsedum osumset devadesát sto dvacettři "},
      {"5000000000000", "pět nulanulanula nulanulanula nulanulanula nulanulanula "},
      {"0002147483648",
       "nula nulanuladva sto čtyřicetsedum čtyřista osumdesáttři šestset "
       "čtyřicetosum "},
      {"99999999999999999999",
       "devadesátdevět devětset devadesátdevět devětset devadesátdevět devětset devadesátdevět "
       "devětset devadesátdevět devětset devadesátdevět devětset devadesátdevět "},
      {"00000000000000000001",
       "nulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanulanula"
       "nulajedna"},
  };
  for (const auto& [digits, expected] : cases) {
    // The number goes in as text, so leading zeros survive and twenty nines, too large for 64
    // bits, can still be spelled.
    EXPECT_EQ(utf8(SpellNumber(tables, platform::text::fromUtf8(digits))), expected) << digits;
  }
}

TEST_F(Numbers, ExpandNumbers) {
  // A space goes before each spelled number, and another after it only when more text follows:
  // "12" gives " dvanáct", "a12b" gives "a dvanáct b". The space ending the last row comes from
  // the spelling of its final group, 901.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ahoj", "ahoj"},
      {"12", " dvanáct"},
      {"a12b", "a dvanáct b"},
      {"1a2", " jedna a dva"},
      {"100x", " sto  x"},  // the number's own trailing space, then the separator
      {"x2147483648y", "x dva sto čtyřicetsedum čtyřista osumdesáttři šestset čtyřicetosum  y"},
      {"3x12345678901", " tři x dvanáct třista čtyřicetpět šestset sedumdesátosum devětset jedna "},
      {"Ⅻ١٢", "Ⅻ١٢"},  // only the digits 0 to 9 are numbers
  };
  for (const auto& [word, expected] : cases) {
    // A mismatch doesn't end the loop, so one run reports every failing row, labelled with its
    // input.
    EXPECT_EQ(utf8(ExpandNumbers(tables, platform::text::fromUtf8(word))), expected) << word;
  }
}

}  // namespace
}  // namespace mluvix
