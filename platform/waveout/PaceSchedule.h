// SPDX-License-Identifier: GPL-3.0-or-later
// When each buffer of a paced device (silent, capture) starts and ends. The schedule is
// absolute: buffers written back to back play back to back from the moment the first of them
// started, so the end of buffer k is origin + (bytes of buffers 0 .. k) / byte rate, computed
// from the byte count each time (no rounding adds up) and independent of when the writer thread
// happens to wake. Over a minute of sound the schedule is exact to the nanosecond; a late wake-up
// only makes the next buffer's wait shorter. Only a queue that ran dry (or a reset) starts a new
// schedule at the next buffer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::waveout {

class PaceSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // bytesPerSecond: the format's average byte rate (44,100 for 16-bit mono at 22,050 Hz).
  // now: the clock; tests give one of their own.
  explicit PaceSchedule(std::uint32_t bytesPerSecond, Now now = &Clock::now);

  // A buffer of `bytes` starts to play: returns when it has played. The first buffer after
  // construction or restart() starts at now().
  Clock::time_point begin(std::uint32_t bytes);
  // When the buffer begun last ends, and when moreBytes after it would end.
  Clock::time_point endAfter(std::uint64_t moreBytes) const;
  // Whether the schedule has passed the end of queuedBytes more after the buffer begun last:
  // a buffer written now comes after the device had nothing left to play.
  bool behind(std::uint64_t queuedBytes) const;
  // The queue ran dry or was reset: the next buffer starts a new schedule at its own time.
  void restart() { running_ = false; }
  bool running() const { return running_; }

 private:
  const std::uint64_t bytesPerSecond_;
  const Now now_;
  bool running_ = false;
  Clock::time_point origin_{};
  std::uint64_t bytes_ = 0;  // played since origin_, the buffer just begun included
};

}  // namespace platform::waveout
