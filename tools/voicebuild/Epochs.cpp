// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Epochs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mluvix::voice {

namespace {

// Normalised autocorrelation of x[from, from + len) at lag, over the overlap.
double correlationAt(const std::vector<double>& x, std::size_t from, std::size_t len,
                     std::size_t lag) {
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t k = from; k + lag < from + len && k + lag < x.size(); ++k) {
    xy += x[k] * x[k + lag];
    xx += x[k] * x[k];
    yy += x[k + lag] * x[k + lag];
  }
  if (xx <= 0 || yy <= 0) return 0;
  return xy / std::sqrt(xx * yy);
}

struct Frame {
  std::size_t start = 0;
  double rms = 0;
  double bestCorr = 0;
  std::size_t bestLag = 0;
};

constexpr double kFrameSeconds = 0.030;
constexpr double kHopSeconds = 0.005;

// Frames every `hop` samples with their level and, for frames no quieter than `floorRatio`
// times the loudest, their best lag within [minLag, maxLag].
std::vector<Frame> analyseFrames(const std::vector<double>& x, int rate, std::size_t hop,
                                 std::size_t minLag, std::size_t maxLag, double floorRatio) {
  const auto len = static_cast<std::size_t>(kFrameSeconds * rate);
  std::vector<Frame> frames;
  for (std::size_t s = 0; s + len <= x.size() && hop > 0; s += hop) {
    Frame f;
    f.start = s;
    double e = 0;
    for (std::size_t k = s; k < s + len; ++k) e += x[k] * x[k];
    f.rms = std::sqrt(e / static_cast<double>(len));
    frames.push_back(f);
  }
  double loudest = 0;
  for (const Frame& f : frames) loudest = std::max(loudest, f.rms);
  for (Frame& f : frames) {
    if (f.rms <= 0 || f.rms < loudest * floorRatio) continue;
    std::vector<double> corr;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
      corr.push_back(correlationAt(x, f.start, len, lag));
    }
    const double best = *std::max_element(corr.begin(), corr.end());
    // The first local peak close to the best one: multiples of the period correlate as well.
    for (std::size_t k = 0; k < corr.size(); ++k) {
      const bool peak =
          (k == 0 || corr[k] >= corr[k - 1]) && (k + 1 == corr.size() || corr[k] >= corr[k + 1]);
      if (peak && corr[k] >= 0.9 * best) {
        f.bestCorr = corr[k];
        f.bestLag = minLag + k;
        break;
      }
    }
  }
  return frames;
}

// In place: x minus its centred moving average over 2 * half + 1 samples (shorter at the ends).
void removeTrend(std::vector<double>& x, int half) {
  const std::size_t n = x.size();
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) prefix[k + 1] = prefix[k] + x[k];
  std::vector<double> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t lo = k >= static_cast<std::size_t>(half) ? k - half : 0;
    const std::size_t hi = std::min(n, k + half + 1);
    out[k] = x[k] - (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
  }
  x.swap(out);
}

// In place: y[n] = 2 y[n-1] - y[n-2] + x[n], a resonator with a double pole at 0 Hz.
void zeroFrequencyResonator(std::vector<double>& x) {
  double y1 = 0, y2 = 0;
  for (double& v : x) {
    const double y = 2 * y1 - y2 + v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

// Linear-prediction residual: per frame of 25 ms (hop 10 ms) the autocorrelation method with a
// Hann window and Levinson-Durbin recursion, the inverse filter applied to the frame's hop.
std::vector<double> predictionResidual(const std::vector<double>& x, int rate) {
  const int order = 2 + rate / 1000;
  const int len = rate / 40, hop = rate / 100;
  const int n = static_cast<int>(x.size());
  std::vector<double> e(x.size(), 0.0);
  std::vector<double> w(static_cast<std::size_t>(len));
  for (int k = 0; k < len; ++k)
    w[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (k + 0.5) / len);
  std::vector<double> r(static_cast<std::size_t>(order + 1)),
      a(static_cast<std::size_t>(order + 1)), tmp(static_cast<std::size_t>(order + 1)),
      frame(static_cast<std::size_t>(len));
  for (int start = 0; start < n; start += hop) {
    const int from = std::max(0, start + hop / 2 - len / 2);
    for (int k = 0; k < len; ++k) {
      const int at = from + k;
      frame[static_cast<std::size_t>(k)] =
          at < n ? x[static_cast<std::size_t>(at)] * w[static_cast<std::size_t>(k)] : 0;
    }
    for (int lag = 0; lag <= order; ++lag) {
      double sum = 0;
      for (int k = lag; k < len; ++k)
        sum += frame[static_cast<std::size_t>(k)] * frame[static_cast<std::size_t>(k - lag)];
      r[static_cast<std::size_t>(lag)] = sum;
    }
    std::fill(a.begin(), a.end(), 0.0);
    a[0] = 1;
    if (r[0] > 0) {
      r[0] *= 1 + 1e-9;  // a little white noise keeps the recursion stable on pure tones
      double err = r[0];
      for (int i = 1; i <= order && err > 0; ++i) {
        double acc = r[static_cast<std::size_t>(i)];
        for (int j = 1; j < i; ++j)
          acc += a[static_cast<std::size_t>(j)] * r[static_cast<std::size_t>(i - j)];
        const double k = -acc / err;
        tmp = a;
        for (int j = 1; j < i; ++j)
          a[static_cast<std::size_t>(j)] =
              tmp[static_cast<std::size_t>(j)] + k * tmp[static_cast<std::size_t>(i - j)];
        a[static_cast<std::size_t>(i)] = k;
        err *= 1 - k * k;
      }
    }
    for (int t = start; t < std::min(n, start + hop); ++t) {
      double v = 0;
      for (int j = 0; j <= order; ++j) {
        if (t - j >= 0) v += a[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(t - j)];
      }
      e[static_cast<std::size_t>(t)] = v;
    }
  }
  return e;
}

}  // namespace

double estimatePeriod(const std::vector<double>& x, int rate, const EpochOptions& opt) {
  const auto minLag = static_cast<std::size_t>(rate / opt.maxF0);
  const auto maxLag = static_cast<std::size_t>(rate / opt.minF0);
  const auto hop = static_cast<std::size_t>(0.02 * rate);
  const std::vector<Frame> frames = analyseFrames(x, rate, hop, minLag, maxLag, 0.3);
  double loudest = 0;
  for (const Frame& f : frames) loudest = std::max(loudest, f.rms);
  std::vector<double> lags;
  for (const Frame& f : frames) {
    if (f.rms >= loudest * 0.3 && f.bestCorr >= 0.7) lags.push_back(static_cast<double>(f.bestLag));
  }
  if (lags.empty()) return 0;
  std::nth_element(lags.begin(), lags.begin() + static_cast<long>(lags.size() / 2), lags.end());
  return lags[lags.size() / 2];
}

std::vector<double> zeroFrequencyFilter(const std::vector<double>& x, int window) {
  std::vector<double> y(x.size());
  double prev = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    y[k] = x[k] - prev;
    prev = x[k];
  }
  // Trend removal after each resonator keeps the numbers small (the textbook form, four
  // integrations before any trend removal, grows like n^4 and loses precision on long input).
  const int half = std::max(1, window / 2);
  zeroFrequencyResonator(y);
  removeTrend(y, half);
  removeTrend(y, half);
  zeroFrequencyResonator(y);
  removeTrend(y, half);
  removeTrend(y, half);
  removeTrend(y, half);
  return y;
}

std::vector<bool> voicedSamples(const std::vector<double>& x, int rate, double period,
                                const EpochOptions& opt) {
  std::vector<bool> voiced(x.size(), false);
  if (period <= 0) return voiced;
  // Pitch may drift from the median by a third either way within one recording.
  const auto minLag = static_cast<std::size_t>(std::max(2.0, period * 0.7));
  const auto maxLag = static_cast<std::size_t>(period * 1.4) + 1;
  const double floorRatio = std::pow(10.0, -opt.voicedFloorDb / 20);
  const auto len = static_cast<std::size_t>(kFrameSeconds * rate);
  const auto hop = static_cast<std::size_t>(kHopSeconds * rate);
  const std::vector<Frame> frames = analyseFrames(x, rate, hop, minLag, maxLag, floorRatio);
  double loudest = 0;
  for (const Frame& f : frames) loudest = std::max(loudest, f.rms);
  const double floor = loudest * floorRatio;
  for (const Frame& f : frames) {
    if (f.rms < floor || f.bestCorr < opt.voicedCorrelation) continue;
    // A frame vouches for the hop around its centre.
    const std::size_t centre = f.start + len / 2;
    const std::size_t lo = centre >= hop ? centre - hop : 0;
    const std::size_t hi = std::min(x.size(), centre + hop);
    for (std::size_t k = lo; k < hi; ++k) voiced[k] = true;
  }
  return voiced;
}

std::vector<int> detectEpochs(const std::vector<double>& x, int rate, const EpochOptions& opt) {
  const double period = estimatePeriod(x, rate, opt);
  if (period <= 0) return {};
  const std::vector<double> z = zeroFrequencyFilter(x, static_cast<int>(std::lround(period * 1.5)));
  const std::vector<bool> voiced = voicedSamples(x, rate, period, opt);
  // An excitation of one polarity crosses zero going down at the epoch and going up half a
  // period later, with half the slope. Recordings come in either polarity, so the direction
  // whose crossings are steeper on average is the one that marks the epochs.
  std::vector<int> rising, falling;
  double risingSlope = 0, fallingSlope = 0;
  for (std::size_t k = 1; k < z.size(); ++k) {
    if (!voiced[k]) continue;
    const bool up = z[k - 1] < 0 && z[k] >= 0;
    const bool down = z[k - 1] > 0 && z[k] <= 0;
    if (!up && !down) continue;
    // The sample nearer to the crossing.
    const int at = static_cast<int>(std::abs(z[k - 1]) < std::abs(z[k]) ? k - 1 : k);
    const double slope = std::abs(z[k] - z[k - 1]);
    if (up) {
      rising.push_back(at);
      risingSlope += slope;
    } else {
      falling.push_back(at);
      fallingSlope += slope;
    }
  }
  if (rising.empty() || falling.empty()) return rising.empty() ? falling : rising;
  const double meanRising = risingSlope / static_cast<double>(rising.size());
  const double meanFalling = fallingSlope / static_cast<double>(falling.size());
  std::vector<int> epochs = meanFalling > meanRising ? falling : rising;

  // The filter finds one instant per period reliably, but its phase follows the low-frequency
  // shape of the pulse, which differs from voice to voice. Each instant is therefore moved to
  // the strongest excitation nearby: the largest magnitude of the linear-prediction residual
  // within 0.4 periods.
  const std::vector<double> e = predictionResidual(x, rate);
  const int reach = static_cast<int>(period * 0.4);
  for (int& at : epochs) {
    const int lo = std::max(0, at - reach);
    const int hi = std::min(static_cast<int>(e.size()) - 1, at + reach);
    int best = at;
    for (int k = lo; k <= hi; ++k) {
      if (std::abs(e[static_cast<std::size_t>(k)]) > std::abs(e[static_cast<std::size_t>(best)]))
        best = k;
    }
    at = best;
  }
  return epochs;
}

double shareWithin(const std::vector<int>& detected, const std::vector<int>& reference,
                   int tolerance) {
  if (reference.empty()) return 1;
  std::size_t hits = 0;
  for (int r : reference) {
    auto it = std::lower_bound(detected.begin(), detected.end(), r - tolerance);
    if (it != detected.end() && *it <= r + tolerance) ++hits;
  }
  return static_cast<double>(hits) / static_cast<double>(reference.size());
}

}  // namespace mluvix::voice
