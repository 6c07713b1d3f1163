// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA device (libasound). The writer thread feeds the PCM in non-blocking mode and
// returns a header only when the last of its frames has been played, as far as the PCM's
// delay tells, so a client learns that a sound has ended when it has been heard. ALSA's own
// error printing is silenced; its error text is what errorText() returns.
#include "platform/waveout/Device.h"

#ifdef MLUVIX_WITH_ALSA

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <mutex>
#include <vector>

namespace platform::waveout::detail {

namespace {

// ALSA prints its errors to standard error unless a handler is set.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaOnce() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

// Latency the PCM is asked for: the client keeps about half a second queued in its own
// buffers, so a small device buffer keeps the play position close to what it returned.
constexpr unsigned kLatencyMicros = 100'000;

class AlsaDevice final : public Device {
 public:
  AlsaDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, snd_pcm_t* pcm)
      : Device(handle, format, std::move(notify)), pcm_(pcm), frameBytes_(format.blockAlign) {}
  ~AlsaDevice() override {
    stopWriter();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

 protected:
  void dropOnWriter() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

  void run() override;

 private:
  // Frames played so far of the `written` frames handed to the PCM. xrun: set when the PCM
  // reports that it ran out.
  std::uint64_t framesPlayed(std::uint64_t written, bool& xrun) {
    snd_pcm_sframes_t delay = 0;
    const int err = snd_pcm_delay(pcm_, &delay);
    if (err < 0) {
      // An underrun: everything written has been played. Make the PCM ready for more.
      xrun = err == -EPIPE;
      snd_pcm_recover(pcm_, err, 1);
      return written;
    }
    if (snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) return written;
    delay = std::max<snd_pcm_sframes_t>(delay, 0);
    const auto d = static_cast<std::uint64_t>(delay);
    return d >= written ? 0 : written - d;
  }

  snd_pcm_t* const pcm_;
  const std::uint32_t frameBytes_;
};

void AlsaDevice::run() {
  using namespace std::chrono;
  std::size_t written = 0;          // queue_ entries whose frames are all in the PCM
  std::uint32_t offset = 0;         // bytes of queue_[written] already in the PCM
  std::deque<std::uint64_t> ends;   // end frame of each of the first `written` entries
  std::uint64_t framesWritten = 0;  // since open or the last reset
  std::vector<WaveHeader*> done;
  bool wroteIntoXrun = false, wrote = false, xrun = false;

  std::unique_lock lock(mu_);
  for (;;) {
    if (resetPending()) {
      written = 0;
      offset = 0;
      ends.clear();
      framesWritten = 0;
      wroteIntoXrun = wrote = false;
      acknowledgeReset(lock);
      continue;
    }
    if (quitting()) return;

    const bool feeding = written < queue_.size();
    if (feeding) {
      WaveHeader* h = queue_[written];
      const std::uint32_t usable = h->bufferLength - h->bufferLength % frameBytes_;
      lock.unlock();
      if (offset < usable) {
        const auto frames = static_cast<snd_pcm_uframes_t>((usable - offset) / frameBytes_);
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, h->data + offset, frames);
        if (n > 0) {
          offset += static_cast<std::uint32_t>(n) * frameBytes_;
          framesWritten += static_cast<std::uint64_t>(n);
        } else if (n == -EAGAIN) {
          snd_pcm_wait(pcm_, 10);
        } else if (n < 0) {
          // The PCM ran out before these frames came (-EPIPE): an underrun, unless the write
          // that ended a dry spell of the queue has counted it already.
          wroteIntoXrun = n == -EPIPE;
          if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0)
            offset = usable;  // the device refuses these frames: skip them rather than stall
        }
        wrote = n > 0;
      }
      lock.lock();
      if (resetPending()) continue;  // the reset waits for us, so h is still ours here
      if (wroteIntoXrun) starved();
      if (wrote) playing();
      wroteIntoXrun = wrote = false;
      if (offset >= usable) {
        ends.push_back(framesWritten);
        ++written;
        offset = 0;
      }
    }

    if (written == 0) {
      if (!feeding) cv_.wait(lock, [&] { return quitting() || resetPending() || !queue_.empty(); });
      continue;
    }
    lock.unlock();
    xrun = false;
    const std::uint64_t played = framesPlayed(framesWritten, xrun);
    lock.lock();
    if (resetPending()) continue;
    // Out of frames while a buffer was still to be fed: the writer itself came too late.
    if (xrun && written < queue_.size()) starved();
    while (!ends.empty() && ends.front() <= played && !queue_.empty()) {
      done.push_back(queue_.front());
      queue_.pop_front();
      ends.pop_front();
      --written;
    }
    if (!done.empty() && queue_.empty()) ranDry();
    if (!done.empty()) {
      lock.unlock();
      for (WaveHeader* h : done) complete(h);
      lock.lock();
      completed_ += done.size();
      done.clear();
      cv_.notify_all();
      continue;
    }
    if (!feeding || written == queue_.size()) {
      // All written: sleep until the front header should have played (at most 20 ms, so a
      // device that runs slow or stalls is looked at again soon), or until new work comes.
      const std::uint64_t left = ends.empty() || ends.front() <= played ? 0 : ends.front() - played;
      auto wait = microseconds(left * 1'000'000 / format_.samplesPerSec);
      wait = std::clamp<microseconds>(wait, microseconds(1000), microseconds(20'000));
      cv_.wait_for(lock, wait,
                   [&] { return quitting() || resetPending() || written < queue_.size(); });
    }
  }
}

Result alsaFailure(Result result, const std::string& what, const std::string& name, int err) {
  setErrorText(result, "ALSA: " + what + " \"" + name + "\": " + snd_strerror(err));
  return result;
}

}  // namespace

Result openAlsa(DeviceHandle handle, const std::string& pcmName, const WaveFormat& format,
                Notify notify, std::unique_ptr<Device>& out) {
  silenceAlsaOnce();
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    const Result r = err == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_BADDEVICEID;
    return alsaFailure(r, "cannot open the sound device", pcmName, err);
  }
  const snd_pcm_format_t sampleFormat =
      format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  err = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.samplesPerSec, 1, kLatencyMicros);
  if (err < 0) {
    snd_pcm_close(pcm);
    return alsaFailure(WAVERR_BADFORMAT, "the sound device refuses the format of", pcmName, err);
  }
  // Start as soon as the first frames arrive: the last buffer of a short sound may be smaller
  // than the PCM's buffer and must still play.
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) == 0) {
    snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
    snd_pcm_sw_params(pcm, sw);
  }
  out = std::make_unique<AlsaDevice>(handle, format, std::move(notify), pcm);
  return MMSYSERR_NOERROR;
}

}  // namespace platform::waveout::detail

#else  // built without ALSA

namespace platform::waveout::detail {

Result openAlsa(DeviceHandle, const std::string& pcmName, const WaveFormat&, Notify,
                std::unique_ptr<Device>&) {
  setErrorText(MMSYSERR_NODRIVER, "There is no sound device \"" + pcmName +
                                      "\": this build has no ALSA support (use null or wav:PATH).");
  return MMSYSERR_NODRIVER;
}

}  // namespace platform::waveout::detail

#endif
