// SPDX-License-Identifier: GPL-3.0-or-later
// The owner device: the host program's sink receives every buffer in play order, paced so that
// the sink is never more than the sink's lead ahead of real time. The device keeps its own
// clock of when the sound it handed over would have finished playing: a buffer goes when that
// clock, less the lead, is reached, and the clock then moves on by the buffer's length. A queue
// that ran dry starts the clock afresh, so the first `lead` of a stream goes at once.
#include <chrono>
#include <map>
#include <mutex>

#include "platform/waveout/Device.h"

namespace platform::waveout {

namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, OwnerSink>& sinks() {
  static std::map<std::string, OwnerSink> s;
  return s;
}

}  // namespace

void setOwnerSink(const std::string& key, OwnerSink sink) {
  std::lock_guard lock(sinkMutex());
  if (sink.play)
    sinks()[key] = std::move(sink);
  else
    sinks().erase(key);
}

namespace detail {

namespace {

class OwnerDevice final : public Device {
 public:
  OwnerDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, Pace pace,
              OwnerSink sink)
      : Device(handle, format, std::move(notify)), pace_(pace), sink_(std::move(sink)) {}
  ~OwnerDevice() override { stopWriter(); }

 protected:
  void run() override {
    std::unique_lock lock(mu_);
    while (WaveHeader* h = nextDue(lock)) {
      // The sink may block (a full pipe); the header stays queued meanwhile, so a reset waits
      // for it instead of returning a buffer that is still being read.
      lock.unlock();
      sink_.play(h->data, h->bufferLength, format_);
      lock.lock();
      if (popFront(h)) handBack(lock, h);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  // With mu_ held: the header's notice goes out, and the count Held pace waits for moves on.
  void handBack(std::unique_lock<std::mutex>& lock, WaveHeader* h) {
    lock.unlock();
    complete(h);
    lock.lock();
    ++completed_;
    cv_.notify_all();
  }

  // With mu_ held: waits until the front header may go to the sink and returns it, or returns
  // nullptr when the device closes. Resets are acknowledged here.
  WaveHeader* nextDue(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (resetPending()) {
        acknowledgeReset(lock);
        heardUntil_ = Clock::now();
        continue;
      }
      if (quitting()) return nullptr;
      const bool held = pace_ == Pace::Held && credits_ == 0;
      if (queue_.empty() || held) {
        cv_.wait(lock);
        continue;
      }
      WaveHeader* front = queue_.front();
      if (pace_ == Pace::Held) --credits_;
      if (pace_ != Pace::RealTime) return front;
      const Clock::time_point now = Clock::now();
      if (heardUntil_ < now) heardUntil_ = now;
      const Clock::time_point due =
          heardUntil_ - std::chrono::duration_cast<Clock::duration>(sink_.lead);
      if (now < due) {
        // A reset, a close or a new header wakes the wait; the loop looks again.
        cv_.wait_until(lock, due);
        continue;
      }
      const double speed = sink_.speed > 0 ? sink_.speed : 1.0;
      heardUntil_ += std::chrono::duration_cast<Clock::duration>(
          std::chrono::nanoseconds(static_cast<std::int64_t>(
              static_cast<double>(front->bufferLength) * 1e9 / (format_.avgBytesPerSec * speed))));
      return front;
    }
  }

  const Pace pace_;
  const OwnerSink sink_;
  Clock::time_point heardUntil_{};
};

}  // namespace

Result openOwner(DeviceHandle handle, const std::string& key, Pace pace, const WaveFormat& format,
                 Notify notify, std::unique_ptr<Device>& out) {
  OwnerSink sink;
  {
    std::lock_guard lock(sinkMutex());
    auto it = sinks().find(key);
    if (it != sinks().end()) sink = it->second;
  }
  if (!sink.play) {
    setErrorText(MMSYSERR_NODRIVER, "No program has taken the sound device \"" + key + "\".");
    return MMSYSERR_NODRIVER;
  }
  out = std::make_unique<OwnerDevice>(handle, format, std::move(notify), pace, std::move(sink));
  return MMSYSERR_NOERROR;
}

}  // namespace detail

}  // namespace platform::waveout
