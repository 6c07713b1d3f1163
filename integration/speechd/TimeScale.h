// SPDX-License-Identifier: GPL-3.0-or-later
// The module's own time-scaling, beyond the engine's tempo range: libsonic (the library
// espeak-ng speeds its speech with) changes the speed of the engine's sound without changing
// its pitch, pitch period by pitch period, with no gaps. Speed 1 passes the sound unchanged.
// A silent scale makes every sample 0 and keeps the length, so that marks and the end of a
// message come when they would.
//
// process() runs on the sound device's writer thread, flush() and reset() on the engine's: one
// lock keeps the stream whole.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace mluvix::speechd {

class TimeScale {
 public:
  TimeScale() = default;
  ~TimeScale();
  TimeScale(const TimeScale&) = delete;
  TimeScale& operator=(const TimeScale&) = delete;

  // For the next sound: its speed (more than 1 is faster) and whether it is silent. Drops what
  // is held.
  void configure(double speed, bool silent);
  // Takes samples at sampleRate and appends to out what is ready.
  void process(const std::int16_t* samples, std::size_t count, int sampleRate,
               std::vector<std::int16_t>& out);
  // The sound has ended: appends what is still held; returns its sample rate (0 when nothing
  // was held).
  int flush(std::vector<std::int16_t>& out);
  // A stop: drops what is held.
  void reset();

 private:
  void drain(std::vector<std::int16_t>& out);
  void destroyStream();

  std::mutex mu_;
  double speed_ = 1.0;
  bool silent_ = false;
  void* stream_ = nullptr;  // sonicStream
  int streamRate_ = 0;
};

}  // namespace mluvix::speechd
