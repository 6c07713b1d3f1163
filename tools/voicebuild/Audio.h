// Reading, writing and resampling of mono recordings for the voice builder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mluvix::voice {

struct Recording {
  std::vector<double> samples;  // mono, full scale +-1
  int rate = 0;
};

// Reads any file libsndfile opens; several channels are averaged. Throws std::runtime_error.
Recording readRecording(const std::filesystem::path& path);
// 16-bit PCM WAV. Throws std::runtime_error.
void writeWav(const std::filesystem::path& path, const std::vector<double>& samples, int rate);
// High-quality resampling (libsoxr, very-high-quality preset); the same rate returns the input.
std::vector<double> resample(const std::vector<double>& in, int fromRate, int toRate);

}  // namespace mluvix::voice
