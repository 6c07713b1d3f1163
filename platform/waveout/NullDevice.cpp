// The silent device, and the paced writer it shares with the capture device.
#include <chrono>

#include "platform/waveout/Device.h"

namespace platform::waveout::detail {

PacedDevice::PacedDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, Pace pace)
    : Device(handle, format, std::move(notify)), pace_(pace) {}

// The front header plays from the moment it is taken until its sound's length has passed on
// the steady clock. Buffers written back to back play back to back: each starts where the
// previous one ended (not where the writer happened to wake), so the pace does not drift; a
// queue that ran dry starts its clock afresh.
void PacedDevice::run() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point clockEnd{};
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] {
      return quitting() || resetPending() ||
             (!queue_.empty() && (pace_ != Pace::Held || credits_ > 0));
    });
    if (resetPending()) {
      acknowledgeReset(lock);
      clockEnd = Clock::now();
      continue;
    }
    if (quitting()) return;

    WaveHeader* h = queue_.front();
    consume(h->data, h->bufferLength);
    if (pace_ == Pace::RealTime) {
      const auto now = Clock::now();
      const auto start = clockEnd > now ? clockEnd : now;
      const auto length = std::chrono::nanoseconds(static_cast<std::int64_t>(h->bufferLength) *
                                                   1'000'000'000 / format_.avgBytesPerSec);
      clockEnd = start + std::chrono::duration_cast<Clock::duration>(length);
      // A reset or close ends the wait early; the header then belongs to the reset.
      if (cv_.wait_until(lock, clockEnd, [&] { return quitting() || resetPending(); })) continue;
    }
    if (pace_ == Pace::Held) --credits_;
    if (!popFront(h)) continue;
    lock.unlock();
    complete(h);
    lock.lock();
    ++completed_;
    cv_.notify_all();
  }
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
