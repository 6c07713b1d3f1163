// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frontend/WordUnits.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "platform/text/Text.h"

namespace mluvix {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

class WordUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDecrementTable(engine.frontend.decrements);
    BuildNumeralTables(engine.frontend.numerals);
    IndexUnits(engine.voice);
  }
  std::string units(const char* word, std::int32_t cls, std::int16_t tempo = 0,
                    std::int16_t separation = 0) {
    engine.queue.Tempo = tempo;
    engine.queue.WordSeparation = separation;
    return toUtf8(WordUnitString(engine, fromUtf8(word), cls));
  }
  Engine engine;
};

constexpr const char* kAhoj = "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,22";    // class 0
constexpr const char* kAhoj1 = "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,11,24";  // class 1
constexpr const char* kAhoj3 = "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20";   // class 3

TEST_F(WordUnits, PauseByClassTempoAndSeparation) {
  const struct {
    const char* word;
    std::int32_t cls;
    std::int16_t tempo, separation;
    std::string expected;
  } cases[] = {
      {"ahoj", 0, 0, 0, kAhoj},
      {"ahoj", 1, 0, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,11,24 -,70,0"},
      {"ahoj", 2, 0, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,10,17 -,70,0"},
      {"ahoj", 3, 0, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20 -,40,0"},
      {"ahoj", 1, 10, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,11,24 -,50,0"},
      {"ahoj", 1, -10, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,11,24 -,90,0"},
      {"ahoj", 3, 10, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20 -,20,0"},
      {"ahoj", 3, -10, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20 -,60,0"},
      {"ahoj", 3, 0, 5, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20 -,45,0"},
      {"ahoj", 0, 0, 5, std::string(kAhoj) + " -,5,0"},
      {"ahoj", 0, 0, -5, kAhoj},
      // A word without units: separation does not count, the space is still added.
      {"\x01", 3, 0, 5, " -,40,0"},
      {"\x01", 1, 0, 0, " -,70,0"},
      {"\x01", 0, 0, 5, ""},
      // A tempo that leaves no pause adds no token.
      {"ahoj", 3, 20, 0, kAhoj3},
      {"ahoj", 1, 35, 0, kAhoj1},
      // 2 x Tempo beyond 16 bits fails that statement: the pause stays as it was.
      {"ahoj", 1, 16384, 0, kAhoj1},
      {"ahoj", 1, 16384, 7, std::string(kAhoj1) + " -,7,0"},
      {"ahoj", 3, -16385, 0, kAhoj3},
      {"ahoj", 3, -16384, 0, "a,.99,11,2 h,1,0,8 o,.96,1,15 j,1,0,20 -,32808,0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(units(c.word, c.cls, c.tempo, c.separation), c.expected)
        << c.word << " class " << c.cls << " tempo " << c.tempo << " separation " << c.separation;
  }
}

TEST_F(WordUnits, NumbersAreReadAlsoAboveThirtyTwoBits) {
  EXPECT_EQ(units("2", 0), "-,2,1,0 d,1,0,0 v,1,0,15 a,.95,1,22");
  // Groups of three digits, as for runs of 10,000 and more: the word is no longer lost.
  const std::string big = units("2147483648", 1);
  EXPECT_EQ(big.substr(0, 9), "-,2,1,0 d");  // the space before the number, then "dva"
  EXPECT_EQ(big.substr(big.size() - 7), " -,70,0");
  EXPECT_GT(big.size(), 200u);
}

}  // namespace
}  // namespace mluvix
