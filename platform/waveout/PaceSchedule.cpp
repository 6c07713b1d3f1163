// SPDX-License-Identifier: GPL-3.0-or-later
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
  return endAfter(0);
}

PaceSchedule::Clock::time_point PaceSchedule::endAfter(std::uint64_t moreBytes) const {
  const std::uint64_t total = bytes_ + moreBytes;
  // Whole seconds and the remainder apart, so that the product stays far from overflow for
  // any stream (2^64 ns is 584 years).
  const std::uint64_t seconds = total / bytesPerSecond_;
  const std::uint64_t rest = total % bytesPerSecond_;
  const auto played = std::chrono::seconds(seconds) +
                      std::chrono::nanoseconds(rest * 1'000'000'000ULL / bytesPerSecond_);
  return origin_ + std::chrono::duration_cast<Clock::duration>(played);
}

bool PaceSchedule::behind(std::uint64_t queuedBytes) const {
  return running_ && now_() > endAfter(queuedBytes);
}

}  // namespace platform::waveout
