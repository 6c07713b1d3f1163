// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Loudness.h"

#include <algorithm>
#include <cmath>

namespace mluvix::voice {

namespace {

constexpr double kTimeConstant = 0.03;  // s, envelope smoothing
constexpr double kHangover = 0.2;       // s, activity kept after the envelope drops
constexpr double kMarginDb = 15.9;      // the level sits this far above the threshold
constexpr int kThresholds = 16;         // thresholds 2^-15 .. 1 of full scale

}  // namespace

double ActiveSpeechLevel(const std::vector<double>& x, int rate) {
  if (x.empty() || rate <= 0) return -200;
  const double g = std::exp(-1.0 / (rate * kTimeConstant));
  const int hang = static_cast<int>(std::lround(kHangover * rate));
  double energy = 0;
  std::vector<double> thresholds(kThresholds);
  for (int j = 0; j < kThresholds; ++j) thresholds[j] = std::pow(2.0, j - (kThresholds - 1));
  std::vector<long long> active(kThresholds, 0);
  std::vector<int> sinceAbove(kThresholds, hang);
  double p = 0, q = 0;
  for (double s : x) {
    energy += s * s;
    p = g * p + (1 - g) * std::abs(s);
    q = g * q + (1 - g) * p;
    for (int j = 0; j < kThresholds; ++j) {
      if (q >= thresholds[j]) {
        ++active[j];
        sinceAbove[j] = 0;
      } else if (sinceAbove[j] < hang) {
        ++active[j];
        ++sinceAbove[j];
      }
    }
  }
  if (energy <= 0) return -200;
  // The activity level for each threshold, and the margin it has over that threshold; the
  // level is where the margin crosses kMarginDb, interpolated between thresholds.
  double prevDiff = 0, prevLevel = 0;
  bool havePrev = false;
  for (int j = 0; j < kThresholds; ++j) {
    if (active[j] == 0) break;
    const double level = 10 * std::log10(energy / static_cast<double>(active[j]));
    const double diff = level - 20 * std::log10(thresholds[j]);
    if (diff <= kMarginDb) {
      if (!havePrev) return level;
      const double t = (prevDiff - kMarginDb) / (prevDiff - diff);
      return prevLevel + t * (level - prevLevel);
    }
    prevDiff = diff;
    prevLevel = level;
    havePrev = true;
  }
  return havePrev ? prevLevel : 10 * std::log10(energy / static_cast<double>(x.size()));
}

}  // namespace mluvix::voice
