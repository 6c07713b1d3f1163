// SPDX-License-Identifier: GPL-3.0-or-later
// The silent device, and the paced writer it shares with the capture device.
#include "platform/waveout/Device.h"

namespace platform::waveout::detail {

PacedDevice::PacedDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, Pace pace)
    : Device(handle, format, std::move(notify)), pace_(pace), schedule_(format.avgBytesPerSec) {}

// The front header plays from the moment it is taken until its end on the schedule: buffers
// written back to back play back to back, each starting where the previous one ended on the
// absolute schedule (not where the writer happened to wake), so the pace does not drift. A
// queue found empty when a buffer has played has run dry: the next buffer starts a new
// schedule, and its write counts an underrun.
void PacedDevice::run() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] {
      return quitting() || resetPending() ||
             (!queue_.empty() && (pace_ != Pace::Held || credits_ > 0));
    });
    if (resetPending()) {
      acknowledgeReset(lock);
      schedule_.restart();
      restartAtNext_ = false;
      begun_ = nullptr;
      continue;
    }
    if (quitting()) return;

    WaveHeader* h = queue_.front();
    consume(h->data, h->bufferLength);
    if (pace_ == Pace::RealTime) {
      if (restartAtNext_) schedule_.restart();
      restartAtNext_ = false;
      begun_ = h;
      const auto end = schedule_.begin(h->bufferLength);
      // A reset or close ends the wait early; the header then belongs to the reset.
      if (cv_.wait_until(lock, end, [&] { return quitting() || resetPending(); })) continue;
    }
    if (pace_ == Pace::Held) --credits_;
    if (!popFront(h)) continue;
    begun_ = nullptr;  // written again, it is a buffer of its own
    if (queue_.empty() && pace_ != Pace::Fast) {
      ranDry();
      schedule_.restart();
    }
    lock.unlock();
    complete(h);
    lock.lock();
    ++completed_;
    cv_.notify_all();
  }
}

// A writer held up (the machine busy, the process stopped) may find the end of everything
// queued already past when the next buffer comes: the device stood silent meanwhile, as a sound
// card whose buffer ran out. The next buffer then plays from its own time.
bool PacedDevice::behindOnWrite() {
  if (pace_ != Pace::RealTime || queue_.empty()) return false;
  std::uint64_t waiting = 0;  // bytes queued behind the header begun last
  for (const WaveHeader* h : queue_)
    if (h != begun_) waiting += h->bufferLength;
  if (!schedule_.behind(waiting)) return false;
  restartAtNext_ = true;
  return true;
}

namespace {

class NullDevice final : public PacedDevice {
 public:
  using PacedDevice::PacedDevice;
  ~NullDevice() override { stopWriter(); }
};

}  // namespace

Result openNull(DeviceHandle handle, Pace pace, const WaveFormat& format, Notify notify,
                std::unique_ptr<Device>& out) {
  out = std::make_unique<NullDevice>(handle, format, std::move(notify), pace);
  return MMSYSERR_NOERROR;
}

}  // namespace platform::waveout::detail
