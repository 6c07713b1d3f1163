// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/UnitBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/tools/voicebuild/SyntheticVoice.h"
#include "tools/voicebuild/Loudness.h"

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

// A recording that comes with the marks it was synthesised with keeps exactly those (moved to
// the voice's rate), even where they sit away from the excitation the detector would find.
TEST(UnitBuilder, KnownMarksReplaceTheDetector) {
  const auto vowel = testing::makeVoice({100, 100, 0.03, 1, 0.4});
  Recording rec{vowel.samples, kRate};
  std::vector<double> known;
  for (int e : vowel.epochs) known.push_back((e + 7) / double(kRate));  // 0.3 ms late
  Labels labels;
  labels.name = u"a";
  labels.begin = 0.05;
  labels.end = 0.38;
  const AnalysedUnit u = AnalyseUnit(rec, labels, UnitKind::Vowel, false, {}, known);
  std::vector<int> expected;
  for (int e : vowel.epochs) {
    const int m = e + 7 - static_cast<int>(std::lround(0.05 * kRate));
    if (m > 0 && m < static_cast<int>(u.samples.size()) - 1) expected.push_back(m);
  }
  EXPECT_EQ(u.marks, expected);
  const AnalysedUnit detected = AnalyseUnit(rec, labels, UnitKind::Vowel, false);
  EXPECT_NE(detected.marks, expected);
}

// After a release the recorded vowel starts weak; the split mark moves on to the first period
// within 4.4 dB of the steady vowel's level, and the weak part stays with the consonant.
TEST(UnitBuilder, SplitMovesPastAWeakVowelOnset) {
  Recording r = noisePlusVowel();
  const int onset = kRate * 8 / 100, weak = kRate * 4 / 100;  // 40 ms at -20 dB
  for (int k = onset; k < onset + weak; ++k) r.samples[static_cast<std::size_t>(k)] *= 0.1;
  std::vector<double> known;
  for (int m = onset + kRate / 50; m < static_cast<int>(r.samples.size()) - 100; m += 220) {
    known.push_back(m / double(kRate));
  }
  Labels labels;
  labels.name = u"ka";
  labels.begin = 0;
  labels.split = 0.08;
  const AnalysedUnit u = AnalyseUnit(r, labels, UnitKind::Pair, false, {}, known);
  ASSERT_GE(u.split, 0);
  EXPECT_GE(u.marks[static_cast<std::size_t>(u.split)], onset + weak - 110);
  EXPECT_LE(u.marks[static_cast<std::size_t>(u.split)], onset + weak + 330);
  EXPECT_EQ(u.split, 0);  // the marks of the weak part are dropped with the voiceless onset
  EXPECT_TRUE(CheckUnit(FinishUnit(u), UnitKind::Pair).empty());
}

// One gain for the whole voice: the units together reach the level asked for, and every unit
// keeps its level relative to the others.
TEST(UnitBuilder, LevelVoiceKeepsTheBalanceOfItsUnits) {
  const auto vowel = testing::makeVoice({100, 100, 0, 1, 0.3});
  AnalysedUnit loud, quiet;
  loud.samples = vowel.samples;
  for (double s : vowel.samples) quiet.samples.push_back(s * 0.25);
  std::vector<AnalysedUnit> units{loud, quiet};
  const double gain = LevelVoice(units, -20);
  EXPECT_GT(gain, 0);
  std::vector<double> all = units[0].samples;
  all.insert(all.end(), units[1].samples.begin(), units[1].samples.end());
  EXPECT_NEAR(ActiveSpeechLevel(all, kRate), -20, 0.05);
  for (std::size_t k = 0; k < vowel.samples.size(); k += 100) {
    EXPECT_DOUBLE_EQ(units[1].samples[k] * 4, units[0].samples[k]);
  }
}

// Vowels are levelled by the part of them that is heard; a consonant recorded between vowels
// follows its neighbours' gain, so that it stands to the vowels as in the recording, and one
// recorded after a pause takes the vowels' median gain.
TEST(UnitBuilder, ConsonantsKeepTheirBalanceWithTheirNeighbours) {
  const auto vowel = testing::makeVoice({100, 100, 0, 1, 0.4});
  auto scaled = [&](double g) {
    std::vector<double> v;
    for (double s : vowel.samples) v.push_back(s * g);
    return v;
  };
  Recording between{scaled(1), kRate};  // "a s a": the consonant 20 dB under its vowels
  const int from = kRate * 15 / 100, to = kRate * 25 / 100;
  for (int k = from; k < to; ++k) between.samples[static_cast<std::size_t>(k)] *= 0.1;
  Labels labels;
  labels.name = u"s";
  labels.begin = 0.15;
  labels.end = 0.25;
  AnalysedUnit consonant = AnalyseUnit(between, labels, UnitKind::Unmarked, false);
  EXPECT_GT(consonant.neighbourRms, 0);
  Recording afterPause{scaled(1), kRate};
  for (int k = 0; k < from; ++k) afterPause.samples[static_cast<std::size_t>(k)] = 0;
  AnalysedUnit alone = AnalyseUnit(afterPause, labels, UnitKind::Unmarked, false);
  EXPECT_EQ(alone.neighbourRms, 0);

  Labels a;
  a.name = u"a";
  std::vector<AnalysedUnit> units{
      AnalyseUnit(Recording{scaled(0.5), kRate}, a, UnitKind::Vowel, false), consonant, alone};
  const auto gains = LevelUnits(units, 0.1);
  EXPECT_NEAR(gains[2], gains[0], 1e-12);  // the median of one vowel
  // The vowel of the same shape, recorded at half the level, got twice the consonant's
  // gain: the consonant stays 20 dB under a vowel as loud as its neighbours.
  EXPECT_NEAR(gains[0] / gains[1], 2, 0.05);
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
