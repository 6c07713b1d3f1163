// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Epochs.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "tests/tools/voicebuild/SyntheticVoice.h"
#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/Festival.h"

namespace mluvix::voice {
namespace {

using testing::makeVoice;
using testing::VoiceShape;

constexpr int kRate = 22050;
// 0.5 ms is 11.025 samples, kept as a whole number because epochs are sample indices.
constexpr int kHalfMs = 11;  // 0.5 ms at 22,050 Hz

struct ShapeCase {
  const char* what;
  VoiceShape shape;
};

// As the labels show, the first two values are the pitch at the start and at the end, and the
// third is the jitter as a fraction.
const ShapeCase kShapes[] = {
    {"flat 100 Hz", {100, 100, 0, 1, 0.5, false, 0}},
    {"flat 200 Hz, inverted", {200, 200, 0, -1, 0.5, false, 0}},
    {"glide 90-180 Hz", {90, 180, 0, 1, 0.6, false, 0}},
    {"glide 250-120 Hz, jitter 3%", {250, 120, 0.03, 1, 0.6, false, 0}},
    {"jitter 5%, tilt, noise", {110, 110, 0.05, -1, 0.5, true, 0.01}},
    {"low 70 Hz, jitter 2%", {70, 75, 0.02, 1, 0.7, true, 0}},
};

// Counts, not shares, so that several signals can be added up. found is the part of truth that was
// detected; trueDetections is the part of inside that matches a real epoch.
struct Score {
  std::size_t truth = 0, found = 0, inside = 0, trueDetections = 0;
};

// The interior epochs (the first and last pulses ring into the signal's edges) against the
// detections between them.
Score score(const ShapeCase& c) {
  const auto voice = makeVoice(c.shape);
  const std::vector<int> found = detectEpochs(voice.samples, kRate);
  // Needs at least three epochs in the signal: with fewer, truth would be empty and front() and
  // back() below undefined.
  const std::vector<int> truth(voice.epochs.begin() + 1, voice.epochs.end() - 1);
  std::vector<int> inside;
  for (int f : found) {
    // The range is widened by the tolerance, so that a detection slightly before the first
    // interior epoch or after the last still counts.
    if (f > truth.front() - kHalfMs && f < truth.back() + kHalfMs) inside.push_back(f);
  }
  Score s;
  s.truth = truth.size();
  s.inside = inside.size();
  // shareWithin gives the share of its second argument that has a neighbour in the first.
  // Multiplying by the size turns it back into a count, and rounding keeps a product such as
  // 43.9999 from becoming 43.
  s.found =
      static_cast<std::size_t>(std::lround(shareWithin(found, truth, kHalfMs) * truth.size()));
  // The same measure with the roles swapped, which exposes false detections. It compares with all
  // epochs, the first and last included, so a detection near either is not called false.
  s.trueDetections = static_cast<std::size_t>(
      std::lround(shareWithin(voice.epochs, inside, kHalfMs) * inside.size()));
  std::cout << c.what << ": " << s.truth << " epochs, " << s.found << " found within 0.5 ms, "
            << s.inside - s.trueDetections << " false detections\n";
  return s;
}

class SyntheticEpochs : public ::testing::TestWithParam<ShapeCase> {};

// Nearly every true epoch has a detected one within 0.5 ms, and nearly every detection is true.
TEST_P(SyntheticEpochs, FoundWithinHalfAMillisecond) {
  const Score s = score(GetParam());
  // Integer division rounds the floor down: of 50 epochs, 47 are enough.
  EXPECT_GE(s.found, s.truth * 95 / 100);
  // With no detections at all this would hold as 0 >= 0; the check above is the one that fails
  // then.
  EXPECT_GE(s.trueDetections, s.inside * 95 / 100);
}

INSTANTIATE_TEST_SUITE_P(PulseTrains, SyntheticEpochs, ::testing::ValuesIn(kShapes));

// Over all the signals together: 99% within 0.5 ms.
TEST(Epochs, ShareWithinHalfAMillisecondOverAllSignals) {
  // Pooling the counts weighs each signal by its number of epochs. The bound is stricter than the
  // 95% asked of a single signal, but false detections are not part of it.
  Score all;
  for (const ShapeCase& c : kShapes) {
    const Score s = score(c);
    all.truth += s.truth;
    all.found += s.found;
  }
  std::cout << "synthetic: " << 100.0 * all.found / all.truth << "% of " << all.truth
            << " epochs within 0.5 ms\n";
  // Multiplied out to stay in whole numbers: with 600 epochs, up to 6 may be missed.
  EXPECT_GE(all.found * 100, all.truth * 99);
}

TEST(Epochs, NoiseAndSilenceHaveNone) {
  std::vector<double> noise(kRate / 2);
  // A fixed seed gives the same noise on every run. The generator relies on unsigned overflow
  // wrapping around.
  std::uint32_t seed = 7;
  for (double& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits give a value from 0 up to 1, which is shifted and scaled to between -0.3
    // and 0.3.
    v = ((seed >> 8) / double(1 << 24) - 0.5) * 0.6;
  }
  // A chance detection or two in half a second of noise is tolerated; silence and empty input must
  // give none.
  EXPECT_LE(detectEpochs(noise, kRate).size(), 2u);
  EXPECT_TRUE(detectEpochs(std::vector<double>(kRate / 2, 0.0), kRate).empty());
  EXPECT_TRUE(detectEpochs({}, kRate).empty());
}

TEST(Epochs, PeriodOfAPulseTrain) {
  // The period is in samples: 22050 / 100 = 220.5, and 22050 / 210 = 105 below.
  EXPECT_NEAR(estimatePeriod(makeVoice({100, 100}).samples, kRate), 220.5, 1.5);
  EXPECT_NEAR(estimatePeriod(makeVoice({210, 210, 0.02}).samples, kRate), 105, 2);
}

// Festival's Czech voices mark the instants where they place each pitch period (relation
// TargetCoef); its output is therefore a real signal with a known answer.
TEST(Epochs, AgainstFestivalPitchMarks) {
  if (std::system("command -v festival >/dev/null 2>&1") != 0) GTEST_SKIP() << "no festival";
  const auto dir =
      std::filesystem::temp_directory_path() / ("mluvix-epochs-" + std::to_string(::getpid()));
  struct Voice {
    const char* name;
    double f0;
  };
  std::size_t total = 0, within = 0, within1 = 0;
  for (const Voice v : {Voice{"czech_machac", 100}, Voice{"czech_dita", 200}}) {
    std::vector<FestivalItem> items;
    const std::vector<std::vector<Phone>> words = {
        {{"m", 0.07}, {"a", 0.30}, {"m", 0.07}, {"a", 0.30}},
        {{"l", 0.06}, {"e", 0.30}, {"j", 0.06}, {"o", 0.30}},
        {{"v", 0.06}, {"i", 0.30}, {"n", 0.07}, {"u", 0.30}}};
    for (std::size_t w = 0; w < words.size(); ++w) {
      items.push_back({"flat" + std::to_string(w), words[w], v.f0, v.f0});
      // Glides from 80 to 150 Hz for the first voice and from 160 to 300 Hz for the second.
      items.push_back({"glide" + std::to_string(w), words[w], v.f0 * 0.8, v.f0 * 1.5});
    }
    const std::vector<FestivalResult> results =
        SynthesiseWithFestival(v.name, items, dir / v.name, 2);
    for (std::size_t k = 0; k < items.size(); ++k) {
      const auto base = dir / v.name / items[k].file;
      const Recording rec = readRecording(base.string() + ".wav");
      // Brought to kRate first, so that the detections and the marks, converted from seconds
      // below, are indices on the same scale.
      const std::vector<int> found = detectEpochs(resample(rec.samples, rec.rate, kRate), kRate);
      // Marks inside the vowels, 30 ms away from their edges.
      std::vector<int> truth;
      const auto& seg = results[k].segments;
      // Each segment holds its end time, so a phone starts where the segment before it ends.
      // Segment 0 is the leading pause, which makes segment s phone s - 1; the last segment is
      // skipped as the trailing pause.
      for (std::size_t s = 1; s + 1 < seg.size(); ++s) {
        // Drops the consonants, which last 0.06 or 0.07 s, and keeps the 0.30 s vowels.
        if (items[k].phones[s - 1].seconds < 0.2) continue;
        for (double t : ReadMarkTimes(base.string() + ".pm")) {
          if (t > seg[s - 1].second + 0.03 && t < seg[s].second - 0.03) {
            truth.push_back(static_cast<int>(std::lround(t * kRate)));
          }
        }
      }
      total += truth.size();
      within +=
          static_cast<std::size_t>(std::lround(shareWithin(found, truth, kHalfMs) * truth.size()));
      within1 += static_cast<std::size_t>(
          std::lround(shareWithin(found, truth, 2 * kHalfMs) * truth.size()));
    }
  }
  std::filesystem::remove_all(dir);
  // Without any marks this would be 0 / 0; the check on total below fails in that case.
  const double share = static_cast<double>(within) / static_cast<double>(total);
  const double share1 = static_cast<double>(within1) / static_cast<double>(total);
  std::cout << "Festival pitch marks: " << total << ", " << share * 100 << "% within 0.5 ms, "
            << share1 * 100 << "% within 1 ms\n";
  RecordProperty("marks", static_cast<int>(total));
  RecordProperty("within_half_ms_percent", static_cast<int>(std::lround(share * 100)));
  EXPECT_GT(total, 300u);
  // Festival's marks sit 0.2 to 1 ms after the excitation it actually produces, by an amount
  // that changes from diphone to diphone; these floors guard what the detector reaches.
  EXPECT_GE(share, 0.5);
  EXPECT_GE(share1, 0.8);
}

}  // namespace
}  // namespace mluvix::voice
