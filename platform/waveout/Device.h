// SPDX-License-Identifier: GPL-3.0-or-later
// Internal: the device object behind a wave-out handle. The base class keeps the queue of
// written headers and the notices; each back end supplies the writer thread's loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/waveout/PaceSchedule.h"
#include "platform/waveout/WaveOut.h"

namespace platform::waveout::detail {

class Device {
 public:
  Device(DeviceHandle handle, const WaveFormat& format, Notify notify);
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void startWriter();  // called once the back end is ready
  void stopWriter();   // joins the writer; every derived destructor calls it first

  Result write(WaveHeader* header);
  Result reset();
  bool anyQueued();
  int step(int count);
  std::uint32_t underruns();

 protected:
  // The writer thread's loop: runs until quitting() is seen, calling acknowledgeReset() at
  // least every few milliseconds while a reset waits.
  virtual void run() = 0;
  // Back end work for a reset, done on the writer thread before the reset is acknowledged
  // (ALSA drops what it holds).
  virtual void dropOnWriter() {}
  // With mu_ held, as a header is written: whether the back end has played everything queued
  // and stood with nothing to play although its queue never emptied (a paced writer that woke
  // too late to see it). The write then counts an underrun.
  virtual bool behindOnWrite() { return false; }
  // Whether the back end can take no more (a capture file that failed): the write is then
  // refused with why as the error text. Any thread.
  virtual bool failedOnWrite(std::string& /*why*/) { return false; }

  // With mu_ held.
  bool quitting() const { return quit_; }
  bool resetPending() const { return ackGen_ != resetGen_; }
  // Drops back end state and lets a waiting reset go on. Takes and releases mu_.
  void acknowledgeReset(std::unique_lock<std::mutex>& lock);
  // Clears the in-queue flag, sets done and notifies. Without mu_ held.
  void complete(WaveHeader* header);
  // Pops the front header (with mu_ held) if it is still `expected`.
  bool popFront(WaveHeader* expected);

  // Underruns, with mu_ held. ranDry(): the device has played everything it was given; the
  // next write into it counts one underrun (nothing was there to play while the stream went
  // on). A queue that empties at the end of a stream counts nothing, since no write follows
  // before the close. starved(): the back end itself ran out while the client's buffers were
  // queued (ALSA's xrun): counts one unless the write that ended a dry spell already did.
  // playing(): the back end has played again since.
  void ranDry() { dry_ = true; }
  void starved();
  void playing() { spellCounted_ = false; }

  const DeviceHandle handle_;
  const WaveFormat format_;
  const Notify notify_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<WaveHeader*> queue_;  // written and not yet returned, in play order
  int credits_ = 0;                // Held pace: buffers allowed to play
  std::uint64_t completed_ = 0;    // buffers returned by playing (not by reset)
  std::uint32_t underruns_ = 0;    // since open

 private:
  std::thread writer_;
  bool quit_ = false;
  bool dry_ = false;           // everything written has played; see ranDry()
  bool spellCounted_ = false;  // a write counted the dry spell the back end may still report
  std::uint64_t resetGen_ = 0;
  std::uint64_t ackGen_ = 0;
};

// A device that plays at a pace of its own clock rather than a sound card's: the silent device
// and the capture device. consume() receives each buffer's bytes as it starts to play. At the
// real-time pace the buffers follow an absolute schedule (PaceSchedule.h); the real-time and
// held paces count underruns, the fast pace (no time at all) does not.
class PacedDevice : public Device {
 public:
  PacedDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, Pace pace);

 protected:
  void run() override;
  bool behindOnWrite() override;
  virtual void consume(const char* /*data*/, std::uint32_t /*bytes*/) {}

 private:
  const Pace pace_;
  PaceSchedule schedule_;
  const WaveHeader* begun_ = nullptr;  // the header begun last on the schedule
  bool restartAtNext_ = false;         // the schedule fell behind: start anew at the next buffer
};

// Sets the text errorText() returns for result until another failure replaces it.
void setErrorText(Result result, std::string text);

// Back ends. Each returns the device or a failure result (with the text set).
Result openNull(DeviceHandle handle, Pace pace, const WaveFormat& format, Notify notify,
                std::unique_ptr<Device>& out);
Result openCapture(DeviceHandle handle, const std::string& path, Pace pace,
                   const WaveFormat& format, Notify notify, std::unique_ptr<Device>& out);
Result openOwner(DeviceHandle handle, const std::string& key, Pace pace, const WaveFormat& format,
                 Notify notify, std::unique_ptr<Device>& out);
Result openAlsa(DeviceHandle handle, const std::string& pcmName, const WaveFormat& format,
                Notify notify, std::unique_ptr<Device>& out);

}  // namespace platform::waveout::detail
