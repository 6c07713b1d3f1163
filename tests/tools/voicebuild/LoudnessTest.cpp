// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace mluvix::voice {
namespace {

constexpr int kRate = 22050;

std::vector<double> tone(double amplitude, double seconds, double hz = 200) {
  std::vector<double> x(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t k = 0; k < x.size(); ++k) {
    x[k] = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k) / kRate);
  }
  return x;
}

// The active level of speech with pauses is the level of its sound alone: pauses longer than
// the hangover do not count, and a steady signal is its own RMS.
TEST(ActiveSpeechLevel, CountsOnlyTheActiveTime) {
  const double sineDb = 20 * std::log10(0.1 / std::sqrt(2.0));  // -23.0 dB
  EXPECT_NEAR(ActiveSpeechLevel(tone(0.1, 2), kRate), sineDb, 0.2);
  std::vector<double> withPauses;
  for (int k = 0; k < 4; ++k) {
    const auto t = tone(0.1, 0.5);
    withPauses.insert(withPauses.end(), t.begin(), t.end());
    withPauses.insert(withPauses.end(), static_cast<std::size_t>(kRate), 0.0);  // 1 s pause
  }
  // Two thirds are silent: the plain RMS is 4.8 dB lower, the active level only by the
  // hangover after each burst (0.2 s of silence counted per 0.5 s of sound, 1.5 dB).
  EXPECT_NEAR(ActiveSpeechLevel(withPauses, kRate), sineDb - 1.5, 0.5);
  EXPECT_EQ(ActiveSpeechLevel(std::vector<double>(kRate, 0.0), kRate), -200);
  EXPECT_EQ(ActiveSpeechLevel({}, kRate), -200);
}

// Scaling a signal moves its level by the same number of decibels.
TEST(ActiveSpeechLevel, FollowsGain) {
  std::vector<double> x = tone(0.05, 0.4, 150);
  x.insert(x.end(), static_cast<std::size_t>(kRate / 2), 0.0);
  const auto y = tone(0.02, 0.3, 300);
  x.insert(x.end(), y.begin(), y.end());
  const double level = ActiveSpeechLevel(x, kRate);
  for (double& s : x) s *= 4;
  EXPECT_NEAR(ActiveSpeechLevel(x, kRate), level + 20 * std::log10(4.0), 0.3);
}

}  // namespace
}  // namespace mluvix::voice
