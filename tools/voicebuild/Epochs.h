// SPDX-License-Identifier: GPL-3.0-or-later
// Glottal epoch detection by zero-frequency filtering (Murty and Yegnanarayana, "Epoch
// extraction from speech signals", IEEE Trans. ASLP 16(8), 2008).
//
// The differenced signal passes through two resonators with both poles at 0 Hz; the result
// grows polynomially and is brought back by subtracting its local mean over a window of about
// one and a half pitch periods, three times. What remains oscillates once per period, and its
// rising zero crossings fall on the instants of glottal closure. Only crossings inside voiced
// stretches are kept: the filter crosses zero in noise and silence too.
#pragma once

#include <vector>

namespace mluvix::voice {

struct EpochOptions {
  double minF0 = 60;   // Hz, lowest pitch looked for
  double maxF0 = 400;  // Hz, highest pitch looked for
  // A frame is voiced when its normalised autocorrelation at the pitch lag reaches this and its
  // level is no more than voicedFloorDb below the loudest frame.
  double voicedCorrelation = 0.5;
  double voicedFloorDb = 35;
};

// Median pitch period in samples over the loud periodic frames, or 0 when nothing is periodic.
double estimatePeriod(const std::vector<double>& x, int rate, const EpochOptions& opt = {});

// The zero-frequency filtered signal for a trend-removal window of `window` samples.
std::vector<double> zeroFrequencyFilter(const std::vector<double>& x, int window);

// One flag per sample: inside a voiced frame. `period` as from estimatePeriod.
std::vector<bool> voicedSamples(const std::vector<double>& x, int rate, double period,
                                const EpochOptions& opt = {});

// Epoch positions in samples, ascending, inside voiced stretches only.
std::vector<int> detectEpochs(const std::vector<double>& x, int rate, const EpochOptions& opt = {});

// Share of reference instants that have a detected epoch within `tolerance` samples.
double shareWithin(const std::vector<int>& detected, const std::vector<int>& reference,
                   int tolerance);

}  // namespace mluvix::voice
