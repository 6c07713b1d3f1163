// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, writing and resampling of mono recordings for the voice builder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mluvix::voice {

// Bounds on what the builder reads and resamples, so that an odd file ends in a clear error
// instead of hours of resampling: a 16 kB WAV declared at 1 Hz is 2 hours long and resamples
// to gigabytes. Speech recorders and synthesisers write 8 to 96 kHz; one unit lasts a second
// or two, a whole recorded sentence less than a minute.
inline constexpr int kMinRecordingRate = 4000;
inline constexpr int kMaxRecordingRate = 384000;
inline constexpr double kMaxRecordingSeconds = 120;
inline constexpr int kMaxRecordingChannels = 64;

struct Recording {
  std::vector<double> samples;  // mono, full scale +-1
  int rate = 0;
};

// Reads any file libsndfile opens; several channels are averaged. Throws std::runtime_error,
// also for a rate, a length or a channel count outside the bounds above.
Recording readRecording(const std::filesystem::path& path);
// 16-bit PCM WAV. Throws std::runtime_error.
void writeWav(const std::filesystem::path& path, const std::vector<double>& samples, int rate);
// High-quality resampling (libsoxr, very-high-quality preset); the same rate returns the input.
// Throws std::runtime_error for a rate outside the bounds above or an input longer than
// kMaxRecordingSeconds.
std::vector<double> resample(const std::vector<double>& in, int fromRate, int toRate);

}  // namespace mluvix::voice
