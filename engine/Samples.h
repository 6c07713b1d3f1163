// SPDX-License-Identifier: GPL-3.0-or-later
// Sample sequences: signed 16-bit PCM, 22,050 per second, mono. A sequence with upper bound n
// holds n playable samples (elements 0 .. n-1) and one spare element n that is never played,
// so a std::vector of size n + 1. "Empty" is the single element 0 (upper bound 0). Pitch-mark
// lists use the same layout: n marks followed by a 0.
#pragma once

#include <cstdint>
#include <vector>

namespace mluvix {

using SampleSeq = std::vector<std::int16_t>;

inline constexpr int kSampleRate = 22050;

// The upper bound n of a sequence (0 for the empty sequence and for a vector of no elements).
inline std::int32_t upperBound(const SampleSeq& s) {
  return s.empty() ? 0 : static_cast<std::int32_t>(s.size()) - 1;
}
inline void makeEmpty(SampleSeq& s) { s.assign(1, 0); }
inline bool isEmptySequence(const SampleSeq& s) { return upperBound(s) == 0; }

}  // namespace mluvix
