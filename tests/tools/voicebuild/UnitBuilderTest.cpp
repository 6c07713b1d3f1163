#include "tools/voicebuild/UnitBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tools/voicebuild/SyntheticVoice.h"

namespace mluvix::voice {
namespace {

constexpr int kRate = 22050;

// A pair as a recording: 80 ms of noise (the consonant), then a steady 100 Hz vowel.
Recording noisePlusVowel() {
  Recording r;
  r.rate = kRate;
  std::uint32_t seed = 3;
  for (int k = 0; k < kRate * 8 / 100; ++k) {
    seed = seed * 1664525u + 1013904223u;
    r.samples.push_back(((seed >> 8) / double(1 << 24) - 0.5) * 0.1);
  }
  const auto vowel = testing::makeVoice({100, 100, 0, 1, 0.35});
  r.samples.insert(r.samples.end(), vowel.samples.begin(), vowel.samples.end());
  return r;
}

TEST(UnitBuilder, PairGetsItsSplitMarkAtTheVowel) {
  Labels labels;
  labels.name = u"sa";
  labels.begin = 0;
  labels.split = 0.08;
  AnalysedUnit u = AnalyseUnit(noisePlusVowel(), labels, UnitKind::Pair, false);
  ASSERT_GE(u.marks.size(), 20u);
  ASSERT_EQ(u.split, 0);                                               // no marks in the noise
  EXPECT_NEAR(u.marks[0], kRate * 8 / 100 + kRate / 50, kRate / 100);  // the first pulse
  EXPECT_NEAR(u.period, 220.5, 2);
  std::vector<AnalysedUnit> all{u};
  LevelUnits(all, 0.1);
  const BuiltUnit b = FinishUnit(all[0]);
  EXPECT_LT(b.marks[0], 0);
  for (std::size_t k = 1; k < b.marks.size(); ++k) EXPECT_GT(b.marks[k], 0);
  EXPECT_TRUE(CheckUnit(b, UnitKind::Pair).empty());
}

struct CheckCase {
  const char* what;
  BuiltUnit unit;
  UnitKind kind;
  const char* problem;  // nullptr: none
};

class UnitChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UnitChecks, FlagWhatTheGrainLoopCannotStopOn) {
  const auto problems = CheckUnit(GetParam().unit, GetParam().kind);
  if (!GetParam().problem) {
    EXPECT_TRUE(problems.empty()) << problems.front();
  } else {
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(GetParam().problem), std::string::npos) << problems.front();
  }
}

std::vector<std::int16_t> samples(int n, std::int16_t from = 0, std::int16_t value = 1000) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(n), value);
  for (int k = 0; k < from && k < n; ++k) s[static_cast<std::size_t>(k)] = 0;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Marks, UnitChecks,
    ::testing::Values(CheckCase{"sound pair",
                                {u"ma", samples(6000), {100, 300, -500, 700, 900, 1100}},
                                UnitKind::Pair,
                                nullptr},
                      CheckCase{"three marks",
                                {u"m", samples(2000), {100, 300, 500}},
                                UnitKind::Voiced,
                                "fewer than four"},
                      CheckCase{"split among last three",
                                {u"ma", samples(6000), {100, 300, -500, 700, 900}},
                                UnitKind::Pair,
                                "last three"},
                      CheckCase{"pair without split",
                                {u"ma", samples(6000), {100, 300, 500, 700}},
                                UnitKind::Pair,
                                "no split"},
                      CheckCase{"split after first mark of a vowel",
                                {u"a", samples(6000), {100, -300, 500, 700, 900}},
                                UnitKind::Vowel,
                                "after the first"},
                      CheckCase{"marks out of order",
                                {u"m", samples(2000), {100, 500, 300, 700}},
                                UnitKind::Voiced,
                                "ascending"},
                      CheckCase{"short vowel",
                                {u"a", samples(3000), {100, 300, 500, 700}},
                                UnitKind::Vowel,
                                "shorter"},
                      CheckCase{"unmarked with marks",
                                {u"g", samples(2000), {100, 300, 500, 700}},
                                UnitKind::Unmarked,
                                "played whole"},
                      CheckCase{"stop released between its first marks",
                                {u"t", samples(2000, 1000), {990, 1170, 1350, 1530}},
                                UnitKind::Stop,
                                nullptr},
                      CheckCase{"stop marked inside its burst",
                                {u"t", samples(2000, 500), {990, 1170, 1350, 1530}},
                                UnitKind::Stop,
                                "release"}),
    [](const auto& p) {
      std::string name;
      for (char c : std::string(p.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace mluvix::voice
