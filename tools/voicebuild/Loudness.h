// SPDX-License-Identifier: GPL-3.0-or-later
// Active speech level (ITU-T P.56, method B): the level of speech over the time it is
// active, so that pauses and the silence between units do not count. The voice builder sets
// a whole voice to one such level with one gain, which keeps the balance of its units as the
// source recorded them.
#pragma once

#include <vector>

namespace mluvix::voice {

// dB relative to full scale (a full-scale square wave is 0 dB); -200 for silence.
double ActiveSpeechLevel(const std::vector<double>& samples, int rate);

}  // namespace mluvix::voice
