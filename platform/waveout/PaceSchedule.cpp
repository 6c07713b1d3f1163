#include "platform/waveout/PaceSchedule.h"

#include <utility>

namespace platform::waveout {

PaceSchedule::PaceSchedule(std::uint32_t bytesPerSecond, Now now)
    : bytesPerSecond_(bytesPerSecond == 0 ? 1 : bytesPerSecond), now_(std::move(now)) {}

PaceSchedule::Clock::time_point PaceSchedule::begin(std::uint32_t bytes) {
  if (!running_) {
    origin_ = now_();
    bytes_ = 0;
    running_ = true;
  }
  bytes_ += bytes;
  // Whole seconds and the remainder apart, so that the product stays far from overflow for
  // any stream (2^64 ns is 584 years).
  const std::uint64_t seconds = bytes_ / bytesPerSecond_;
  const std::uint64_t rest = bytes_ % bytesPerSecond_;
  const auto played = std::chrono::seconds(seconds) +
                      std::chrono::nanoseconds(rest * 1'000'000'000ULL / bytesPerSecond_);
  return origin_ + std::chrono::duration_cast<Clock::duration>(played);
}

}  // namespace platform::waveout
