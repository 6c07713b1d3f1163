// SPDX-License-Identifier: GPL-3.0-or-later
// Voiced test signals with known glottal epochs: a pulse train with jitter and a pitch glide
// through formant resonators.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mluvix::voice::testing {

struct SyntheticVoice {
  std::vector<double> samples;
  std::vector<int> epochs;
};

struct VoiceShape {
  double f0From = 100, f0To = 100;  // Hz, linear glide over the signal
  double jitter = 0;                // relative period jitter, uniform +-
  double polarity = 1;
  double seconds = 0.5;
  bool tilt = false;  // glottal spectral tilt: a low-pass before the formants
  double noise = 0;   // white noise level relative to the pulse amplitude
};

inline void resonate(std::vector<double>& x, double hz, double bandwidth, int rate) {
  const double r = std::exp(-std::numbers::pi * bandwidth / rate);
  const double a1 = 2 * r * std::cos(2 * std::numbers::pi * hz / rate), a2 = -r * r;
  double y1 = 0, y2 = 0;
  for (double& v : x) {
    const double y = v + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    v = y * (1 - r);
  }
}

inline SyntheticVoice makeVoice(const VoiceShape& shape, int rate = 22050) {
  SyntheticVoice v;
  const auto n = static_cast<std::size_t>(shape.seconds * rate);
  v.samples.assign(n, 0.0);
  std::uint32_t seed = 12345;
  auto uniform = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24) * 2 - 1;
  };
  double t = 0.02 * rate;
  while (t < n - 0.02 * rate) {
    v.epochs.push_back(static_cast<int>(std::lround(t)));
    v.samples[static_cast<std::size_t>(std::lround(t))] = shape.polarity;
    const double f0 = shape.f0From + (shape.f0To - shape.f0From) * t / n;
    t += rate / f0 * (1 + shape.jitter * uniform());
  }
  if (shape.tilt) resonate(v.samples, 0, 300, rate);
  resonate(v.samples, 700, 90, rate);
  resonate(v.samples, 1200, 110, rate);
  resonate(v.samples, 2600, 160, rate);
  double peak = 0;
  for (double s : v.samples) peak = std::max(peak, std::abs(s));
  for (double& s : v.samples) s = s / peak * 0.5 + shape.noise * 0.5 * uniform();
  return v;
}

}  // namespace mluvix::voice::testing
