// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer: exact sample sequences for each path, the join, the envelopes, Volume and the
// failure rules, with voices built in memory.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"
#include "platform/text/Text.h"
#include "tests/engine/synth/SynthFixture.h"

namespace mluvix::testing {
namespace {

const std::vector<std::int16_t> kFiveMarks{100, 300, 500, 700, 900};

// A sequence of upper bound n holding `copies` repetitions of `pattern` and the spare.
SampleSeq repeated(const std::vector<std::int16_t>& pattern, int copies, std::int16_t spare = 0) {
  SampleSeq s;
  for (int c = 0; c < copies; ++c) s.insert(s.end(), pattern.begin(), pattern.end());
  s.push_back(spare);
  return s;
}

// --- Parsing and the plain path ----------------------------------------------------------------

struct ParseCase {
  const char16_t* units;
  SampleSeq expected;
};

class ParsingTest : public SynthTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParsingTest, RendersTheTokensAsRead) {
  unit(u"a", {1, 2});
  unit(u"b", {5});
  EXPECT_EQ(render(GetParam().units), GetParam().expected)
      << platform::text::toUtf8(GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(
    UnitStrings, ParsingTest,
    ::testing::Values(
        ParseCase{u"", {0}}, ParseCase{u"a,2", repeated({1, 2}, 2)},
        // Missing fields keep the previous token's values.
        ParseCase{u"a,2 b", {1, 2, 1, 2, 5, 5, 0}},
        // An empty token renders the previous unit once more.
        ParseCase{u"a,2  b", {1, 2, 1, 2, 1, 2, 1, 2, 5, 5, 0}},
        // A factor of 0, missing or unreadable becomes -1: one copy.
        ParseCase{u"a", repeated({1, 2}, 1)}, ParseCase{u"a,0", repeated({1, 2}, 1)},
        ParseCase{u"a,x", repeated({1, 2}, 1)}, ParseCase{u"a,-2", repeated({1, 2}, 2)},
        // -1.25: one whole copy and the fraction 0.75 (from the floor, -2): cut to 4, faded.
        ParseCase{u"a,-1.25", {0, 0, 0, 0, 0}}, ParseCase{u"a,+2", repeated({1, 2}, 2)},
        ParseCase{u"a,\t3", repeated({1, 2}, 3)}, ParseCase{u"a,1e1", repeated({1, 2}, 10)},
        ParseCase{u"a,1,0,0,99,foo", repeated({1, 2}, 1)},
        // The leading empty token renders the initial record, whose empty name the voice lacks.
        ParseCase{u" a", repeated({1, 2}, 1)}, ParseCase{u"zz", {0}},
        // A factor too large for a double fails and keeps the previous (0, then -1).
        ParseCase{u"a,1e999", repeated({1, 2}, 1)},
        // Past ten minutes of samples the repetition fails: nothing, also for the inheritor.
        ParseCase{u"a,1e9", {0}}, ParseCase{u"a,3 b,1e9 a", repeated({1, 2}, 3)},
        // 1.5 copies of 2 samples: cut to 3, the fade reaches back to the start; the spare
        // is what the cut left there.
        ParseCase{u"a,1.5", {0, 0, 0, 2}},
        // Without a recorded "-" the silence unit is 50 zero samples.
        ParseCase{u"-,2,0", SampleSeq(101, 0)}, ParseCase{u"-,10,0", SampleSeq(501, 0)}));

TEST_F(SynthTest, RecordedSilenceUnitIsRepeated) {
  unit(u"-", {7, 8, 9});
  EXPECT_EQ(render(u"-,2,0"), (SampleSeq{7, 8, 9, 7, 8, 9, 0}));
}

TEST_F(SynthTest, FractionalPlainUnitIsCutAndItsLastElevenSamplesFaded) {
  unit(u"s", constant(1000, 45));
  const SampleSeq out = render(u"s,.5,0,0");
  ASSERT_EQ(upperBound(out), 500);
  for (int k = 0; k < 489; ++k) ASSERT_EQ(out[k], 45) << k;
  // 45 * 10/10, 9/10, ..., 0/10, the weight taken first: 7/10 * 45 is 31.499999999999996,
  // which rounds to 31 (45 * 7 / 10 would give 31.5 and 32).
  const std::vector<std::int16_t> fade{45, 40, 36, 31, 27, 22, 18, 14, 9, 4, 0};
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 489, out.begin() + 500), fade);
  EXPECT_EQ(out[500], 45);  // the spare: sample 500 of the copy
}

// --- Token with only a name --------------------------------------------------------------------

TEST_F(SynthTest, NameOnlyTokenOnVoicedUnitRendersPlainOnceAndLeavesFactorOne) {
  voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  UnitToken token{u"a", -1, 0, 0};
  RenderUnit(engine, token);
  EXPECT_EQ(token.factor, 1);
  EXPECT_EQ(engine.renderer.WordBuffer, expectedImpulses(1000, {100, 300, 500, 700, 900}));
  EXPECT_TRUE(lastMarks().empty());

  // The second token inherits factor 1 and takes the PSOLA path (1,100 samples); it is not
  // joined, since the plain copy left no marks and is 1,000 samples long.
  EXPECT_EQ(render(u"a a"),
            expectedImpulses(2100, {100, 300, 500, 700, 900, 1100, 1300, 1500, 1700, 1900}));
  EXPECT_EQ(lastMarks(), (std::vector<std::int32_t>{1100, 1300, 1500, 1700, 1900}));
}

// --- Cut path ----------------------------------------------------------------------------------

TEST_F(SynthTest, StateTwelveEndsAtTheSecondMarkWithAFade) {
  voiced(u"p", constant(1000, 1000), kFiveMarks);
  // Neither factor, Tempo, Pitch nor pitch matter.
  const SampleSeq out = render(u"p,1,12,0");
  engine.queue.Tempo = 10;
  engine.queue.Pitch = 5;
  EXPECT_EQ(render(u"p,3,12,7"), out);

  ASSERT_EQ(upperBound(out), 300);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(out[k], 1000) << k;
  const double pi = 3.14159265358979;
  for (int i = 0; i <= 200; ++i) {
    const double w = 1 - (0.46 * std::cos(2 * pi * (200 - i) / 400.0) + 0.54);
    ASSERT_EQ(out[100 + i], std::nearbyint(w * 1000)) << i;
  }
  // Anchors of the weight: 0.92 at the first mark, 0.46 half way, 0 at the second.
  EXPECT_EQ(out[100], 920);
  EXPECT_EQ(out[150], 785);
  EXPECT_EQ(out[200], 460);
  EXPECT_EQ(out[250], 135);
  EXPECT_EQ(out[300], 0);
  EXPECT_TRUE(lastMarks().empty());
}

// --- PSOLA path --------------------------------------------------------------------------------

struct PsolaCase {
  const char16_t* units;
  std::int16_t tempo;
  std::int16_t pitch;
  int length;
  std::vector<std::int32_t> marks;
};

class PsolaTest : public SynthTest, public ::testing::WithParamInterface<PsolaCase> {};

// Impulses at the recorded marks land, unchanged, at the synthesis marks: every other grain
// meets them at the zero of its window.
TEST_P(PsolaTest, PlacesGrainsAtTheSynthesisMarks) {
  const PsolaCase& c = GetParam();
  voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  engine.queue.Tempo = c.tempo;
  engine.queue.Pitch = c.pitch;
  const SampleSeq out = render(c.units);
  ASSERT_EQ(upperBound(out), c.length);
  EXPECT_EQ(lastMarks(), c.marks);
  SampleSeq expected(static_cast<std::size_t>(c.length) + 1, 0);
  // Grains that fall past twice the unit's length (2,000 samples) are dropped; a cut past that
  // point only adds zeros.
  for (auto m : c.marks)
    if (m < 2000) expected[static_cast<std::size_t>(m)] = 1000;
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Timing, PsolaTest,
    ::testing::Values(
        // Grains for marks 0, 1, 2, 3 and again 3.
        PsolaCase{u"a,1,0,0", 0, 0, 1100, {100, 300, 500, 700, 900}},
        PsolaCase{u"a,1,0,0", 10, 0, 900, {100, 300, 500, 700}},
        // Tempo -10: factor 1.2, back through mark 2.
        PsolaCase{u"a,1,0,0", -10, 0, 1300, {100, 300, 500, 700, 900, 1100}},
        // Factor 3: marks 1 .. 3 walked forward, back (each end mark twice) and forward again;
        // the grains past 2,000 samples are dropped.
        PsolaCase{
            u"a,3,0,0",
            0,
            0,
            3100,
            {100, 300, 500, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100, 2300, 2500, 2700, 2900}},
        // Every synthesis period 4 samples longer, from the token or from Pitch.
        PsolaCase{u"a,1,0,4", 0, 0, 1116, {100, 304, 508, 712, 916}},
        PsolaCase{u"a,1,0,0", 0, 4, 1116, {100, 304, 508, 712, 916}},
        PsolaCase{u"a,1,0,6", 0, -2, 1116, {100, 304, 508, 712, 916}},
        // State 10 raises the pitch by k / 4 * 20 samples per period: 5, 10, 15, 20.
        PsolaCase{u"a,1,10,0", 0, 0, 1050, {100, 295, 485, 670, 850}}));

TEST_F(SynthTest, StateElevenLowersThePitchAndSmoothsTheEnd) {
  voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  // Shift k / 4 * 10 = 2.5 -> 2, 5, 7.5 -> 8, 10.
  const SampleSeq out = render(u"a,1,11,0");
  ASSERT_EQ(upperBound(out), 1125);
  EXPECT_EQ(lastMarks(), (std::vector<std::int32_t>{100, 302, 507, 715, 925}));
  EXPECT_EQ(out, SmoothFadeOut(expectedImpulses(1125, {100, 302, 507, 715, 925})));
}

TEST_F(SynthTest, GrainsAreHannWindowedAndTheHeadIsCopied) {
  std::vector<std::int16_t> s(1000, 0);
  for (int k = 0; k < 100; ++k) s[k] = static_cast<std::int16_t>(k + 1);
  s[150] = 1000;  // inside the first grain's half window and the second grain's window
  s[250] = 1000;
  voiced(u"a", s, kFiveMarks);
  SampleSeq expected(1101, 0);
  for (int k = 0; k < 100; ++k) expected[k] = static_cast<std::int16_t>(k + 1);
  // 852.16 -> 852, + 147.14 -> 999; 142.29 -> 142, + 855.64 -> 998.
  expected[150] = 999;
  expected[250] = 998;
  EXPECT_EQ(render(u"a,1,0,0"), expected);
}

struct EndlessCase {
  std::vector<std::int16_t> marks;
  std::size_t markCount;
  std::int32_t lastMark;
};

class EndlessUnitTest : public SynthTest, public ::testing::WithParamInterface<EndlessCase> {};

// The mark index never passes j + 1: 1001 grains, and the segment keeps 2 x nS samples.
TEST_P(EndlessUnitTest, RendersAllGrainsAndKeepsTwiceTheLength) {
  voiced(u"a", impulses(1000, {100, 300, 500}), GetParam().marks);
  EXPECT_EQ(upperBound(render(u"a,1,0,0")), 2000);
  ASSERT_EQ(lastMarks().size(), GetParam().markCount);
  if (GetParam().markCount > 0) {
    EXPECT_EQ(lastMarks().back(), GetParam().lastMark);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, EndlessUnitTest,
    ::testing::Values(EndlessCase{{100, 300, 500}, 1001, 100 + 200 * 1000},
                      // The split mark (index 3) among the last three marks.
                      EndlessCase{{100, 300, 500, -700, 900}, 1001, 100 + 200 * 1000},
                      // splitPos follows every pass over the split mark (index 2): walking on
                      // to mark 5 and back never gets tail (900) past it.
                      EndlessCase{{100, 200, -300, 400, 500, 600, 700}, 1001, 100 + 100 * 1000},
                      // One mark: no grain has a window at all.
                      EndlessCase{{100}, 0, 0}));

struct SplitCase {
  const char16_t* name;
  int length;
};

class SplitMarkTest : public SynthTest, public ::testing::WithParamInterface<SplitCase> {};

// The stretched part runs from the split mark (-300), except for a one-letter consonant, whose
// stretched part runs from the first mark.
TEST_P(SplitMarkTest, StretchBaseDependsOnTheName) {
  voiced(GetParam().name, impulses(800, {}), {100, 200, -300, 400, 500, 600, 700});
  std::u16string units = std::u16string(GetParam().name) + u",.5,0,0";
  EXPECT_EQ(upperBound(render(units)), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Names, SplitMarkTest,
                         ::testing::Values(SplitCase{u"ma", 600}, SplitCase{u"a", 600},
                                           SplitCase{u"m", 700}));

// --- Join --------------------------------------------------------------------------------------

// The first unit's last synthesis mark lies 349 (or 350) samples before the end of the word.
class JoinTest : public SynthTest {
 protected:
  void build(std::int16_t lastRecordedMark) {
    voiced(u"x", impulses(1200, {100, 300, 500}), {100, 300, 500, 700, lastRecordedMark});
    voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  }
};

TEST_F(JoinTest, JoinsBelow350Samples) {
  build(1049);
  // Cut back to 1049, crossfaded over 500 ... 1049 with "a" aligned on its third mark.
  const SampleSeq out = render(u"x,1,0,0 a,1,0,0");
  SampleSeq expected = expectedImpulses(1649, {100, 300, 500, 1049, 1249, 1449});
  expected[649] = 271;  // 1000 * 149/549
  expected[849] = 636;  // 1000 * 349/549
  EXPECT_EQ(out, expected);
  EXPECT_EQ(lastMarks(), (std::vector<std::int32_t>{1249, 1449}));
}

TEST_F(JoinTest, AppendsAt350Samples) {
  build(1050);
  EXPECT_EQ(render(u"x,1,0,0 a,1,0,0"),
            expectedImpulses(2500, {100, 300, 500, 1500, 1700, 1900, 2100, 2300}));
  EXPECT_EQ(lastMarks(), (std::vector<std::int32_t>{1500, 1700, 1900, 2100, 2300}));
}

TEST_F(JoinTest, StatesOneAndTwoAreNeverJoined) {
  build(1049);
  EXPECT_EQ(upperBound(render(u"x,1,0,0 a,1,1,0")), 1398 + 1100);
  EXPECT_EQ(upperBound(render(u"x,1,0,0 a,1,2,0")), 1398 + 1100);
}

struct PlaceholderCase {
  int plainLength;
  int expectedLength;
};

class PlaceholderJoinTest : public SynthTest,
                            public ::testing::WithParamInterface<PlaceholderCase> {};

// A previous unit without marks leaves only the placeholder: a word shorter than 350 samples
// is then discarded and the voiced unit starts the word from its third mark.
TEST_P(PlaceholderJoinTest, ShortWordWithoutMarksIsDiscarded) {
  unit(u"s", constant(GetParam().plainLength, 7));
  voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  const SampleSeq out = render(u"s,1,0,0 a,1,0,0");
  ASSERT_EQ(upperBound(out), GetParam().expectedLength);
  if (GetParam().expectedLength == 600) {
    EXPECT_EQ(out, expectedImpulses(600, {0, 200, 400}));
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PlaceholderJoinTest,
                         ::testing::Values(PlaceholderCase{200, 600}, PlaceholderCase{349, 600},
                                           PlaceholderCase{350, 350 + 1100}));

TEST_F(SynthTest, FirstUnitOfAWordIsNeverJoinedButMarksCarryOver) {
  voiced(u"a", impulses(1000, {100, 300, 500, 700, 900}), kFiveMarks);
  const SampleSeq first = render(u"a,1,0,0");
  EXPECT_EQ(lastMarks(), (std::vector<std::int32_t>{100, 300, 500, 700, 900}));
  EXPECT_EQ(render(u"a,1,0,0"), first);
}

// --- Envelopes, SmoothFadeOut, Volume ----------------------------------------------------------

TEST_F(SynthTest, StateOneShapesByTheEnvelopeTable) {
  unit(u"e", constant(100, 1000));
  const SampleSeq out = render(u"e,1,1,0");
  ASSERT_EQ(upperBound(out), 100);
  const auto& env = engine.renderer.EnvelopeTable;
  for (int k = 0; k < 100; ++k)
    ASSERT_EQ(out[k],
              std::nearbyint(1000 * env[static_cast<std::size_t>(std::nearbyint(k / 100.0 * 30))]))
        << k;
  // Samples 0, 50, 99 by 0.3, 1.0, 0.4; index halves to even: 1.5 -> 2, 25.5 -> 26, 28.5 -> 28.
  EXPECT_EQ(out[0], 300);
  EXPECT_EQ(out[50], 1000);
  EXPECT_EQ(out[99], 400);
  EXPECT_EQ(out[5], 600);
  EXPECT_EQ(out[85], 800);
  EXPECT_EQ(out[95], 600);
}

TEST_F(SynthTest, StatesTwoAndThreeFadeInAndOut) {
  unit(u"e", constant(100, 1000));
  SampleSeq in(101, 1000), out(101, 1000);
  for (int k = 0; k < 20; ++k) in[k] = static_cast<std::int16_t>(50 * k);
  for (int k = 81; k <= 100; ++k) out[k] = static_cast<std::int16_t>(50 * (100 - k));
  in[100] = 0;  // the spare of the unit
  EXPECT_EQ(render(u"e,1,2,0"), in);
  EXPECT_EQ(render(u"e,1,3,0"), out);
}

TEST(SmoothFadeOutTest, FadesAndSmoothsTheLastQuarter) {
  SampleSeq ramp(41);
  for (int k = 0; k <= 40; ++k) ramp[k] = static_cast<std::int16_t>(100 * k);
  SampleSeq expected = ramp;
  const std::vector<std::int16_t> tail{2655, 2320, 1995, 1680, 1375, 1080, 795, 520, 255, 4000};
  std::copy(tail.begin(), tail.end(), expected.begin() + 31);
  EXPECT_EQ(SmoothFadeOut(ramp), expected);
  // Too short for a moving average to fit: unchanged.
  for (const SampleSeq& s : {SampleSeq{0}, SampleSeq{5, 6}, SampleSeq{5, 6, 7, 8, 9}})
    EXPECT_EQ(SmoothFadeOut(s), s);
}

TEST_F(SynthTest, StateElevenAppliesSmoothFadeOutToPlainUnits) {
  std::vector<std::int16_t> ramp(40);
  for (int k = 0; k < 40; ++k) ramp[k] = static_cast<std::int16_t>(100 * k);
  unit(u"e", ramp);
  SampleSeq asRendered(ramp.begin(), ramp.end());
  asRendered.push_back(0);
  EXPECT_EQ(render(u"e,1,11,0"), SmoothFadeOut(asRendered));
}

struct VolumeCase {
  std::int16_t volume;
  SampleSeq expected;
};

class VolumeTest : public SynthTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, ScalesAndLeavesOverflowsAtZero) {
  // Volume / 10 is taken first: 0.7 * 2925 is 2047.4999999999998 (7 * 2925 / 10 is 2047.5).
  unit(u"v", {20000, 100, -7, 2925});
  engine.queue.Volume = GetParam().volume;
  EXPECT_EQ(render(u"v,1,0,0"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeTest,
                         ::testing::Values(VolumeCase{0, {0, 0, 0, 0, 0}},
                                           VolumeCase{7, {14000, 70, -5, 2047, 0}},
                                           VolumeCase{10, {20000, 100, -7, 2925, 0}},
                                           VolumeCase{15, {30000, 150, -10, 4388, 0}},
                                           VolumeCase{20, {0, 200, -14, 5850, 0}}));

// --- StopFlag and initialisation ---------------------------------------------------------------

TEST_F(SynthTest, StopFlagAbandonsTheWord) {
  unit(u"a", {1, 2});
  int units = 0;
  engine.renderer.beforeUnit = [&](Engine& e) {
    if (++units == 2) e.queue.StopFlag = true;
  };
  EXPECT_EQ(render(u"a,3 a a"), SampleSeq{0});
  EXPECT_EQ(units, 2);

  // Raised before the word: nothing is rendered, and RenderUnit itself does nothing.
  engine.renderer.beforeUnit = nullptr;
  EXPECT_EQ(render(u"a,3"), SampleSeq{0});
  UnitToken token{u"a", 1, 0, 0};
  RenderUnit(engine, token);
  EXPECT_EQ(engine.renderer.WordBuffer, SampleSeq{0});
}

TEST_F(SynthTest, InitRendererSetsTablesAndDefaults) {
  engine.voiceParams = {5, 6, 7};
  engine.renderer.PrevUnitMarks = {0, 10, 20};
  InitRenderer(engine);
  EXPECT_EQ(engine.voiceParams.PITCH_DEGRADATION, 30);
  EXPECT_EQ(engine.voiceParams.PITCHDN_SHIFT_TARGET, 10);
  EXPECT_EQ(engine.voiceParams.PITCHUP_SHIFT_TARGET, 20);
  EXPECT_EQ(engine.renderer.PrevUnitMarks, (std::vector<std::int32_t>{0, 0}));
  std::array<double, 31> env{0.3, 0.4, 0.6, 0.9};
  for (int k = 4; k <= 24; ++k) env[k] = 1.0;
  const double foot[] = {0.8, 0.8, 0.7, 0.6, 0.5, 0.4};
  for (int k = 0; k < 6; ++k) env[25 + k] = foot[k];
  EXPECT_EQ(engine.renderer.EnvelopeTable, env);
  EXPECT_EQ(engine.frontend.decrements[0][0], 0.01);  // the transcription's table is filled
}

// --- Failure rules on odd voices ---------------------------------------------------------------

TEST_F(SynthTest, OddVoicesRenderWithoutFault) {
  // Marks but no samples, marks past the end, a repeated mark, the most negative mark.
  unit(u"!n", {100, 300, 500, 700});
  voiced(u"o", constant(50, 900), {10, 400, 400, 3000, -32768});
  voiced(u"q", constant(10, 900), {5, 5, 5, 5});
  // Without samples the grains add nothing, but the segment is still cut to its end position.
  const SampleSeq silent = render(u"n,1,0,0");
  EXPECT_EQ(silent, SampleSeq(silent.size(), 0));
  for (const char16_t* units :
       {u"o,1,0,0", u"o,.3,10,-30000 o,2,11,30000", u"q,1,12 q,2,0,0", u"q,1,3 o,1,12,0 q"}) {
    const SampleSeq out = render(units);
    EXPECT_FALSE(out.empty()) << platform::text::toUtf8(units);
  }
}

}  // namespace
}  // namespace mluvix::testing
