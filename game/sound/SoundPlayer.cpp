// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/sound/SoundPlayer.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/sound/SoundDesign.h"
#include "platform/loop/Loop.h"
#include "platform/waveout/WaveOut.h"

namespace hadanka {

double SoundClip::seconds() const {
  if (sampleRate <= 0 || channels <= 0) return 0;
  return static_cast<double>(samples.size()) / channels / sampleRate;
}

std::optional<SoundClip> LoadSound(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return std::nullopt;
  SoundClip clip;
  clip.source = file.string();
  clip.sampleRate = info.samplerate;
  clip.channels = info.channels;
  // The sounds are short; anything over a minute is not one of ours and is cut there.
  const sf_count_t frames = std::min<sf_count_t>(info.frames, sf_count_t{60} * info.samplerate);
  clip.samples.resize(static_cast<std::size_t>(frames * info.channels));
  const sf_count_t got = sf_readf_short(f, clip.samples.data(), frames);
  sf_close(f);
  if (got <= 0 || info.channels <= 0 || info.samplerate <= 0) return std::nullopt;
  clip.samples.resize(static_cast<std::size_t>(got * info.channels));
  return clip;
}

SoundClip DefaultSound() {
  SoundClip clip;
  clip.source = "default";
  clip.sampleRate = sound::kSampleRate;
  clip.samples = sound::DefaultSoundSamples();
  return clip;
}

namespace {

namespace waveout = platform::waveout;

// Plays through the platform's wave-out layer, one clip at a time, in buffers of 0.1 s so
// that a clip cut off stops within a buffer on every device. A synchronous clip is waited for
// by watching its last buffer's in-queue flag, with the thread asleep between looks and no
// events dispatched, as a blocking sound call does. An asynchronous clip plays on while the
// game goes on; the device is closed by the last buffer's notice on the game's thread, or by
// the next clip, which cuts it off.
std::function<std::string()>& DefaultDeviceProvider() {
  static std::function<std::string()> provider;
  return provider;
}

std::string DefaultDeviceName() {
  const auto& provider = DefaultDeviceProvider();
  return provider ? provider() : waveout::deviceNameFromEnvironment();
}

class WaveOutDevice final : public SoundDevice {
 public:
  explicit WaveOutDevice(WaveOutTarget target) : target_(std::move(target)) {}
  ~WaveOutDevice() override { stop(); }

  void play(const SoundClip& clip, bool wait) override {
    stop();
    if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return;
    waveout::WaveFormat format;
    format.channels = static_cast<std::uint16_t>(clip.channels);
    format.samplesPerSec = static_cast<std::uint32_t>(clip.sampleRate);
    format.blockAlign = static_cast<std::uint16_t>(2 * clip.channels);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    if (!window_) {
      window_ = std::make_unique<platform::loop::MessageTarget>();
      window_->setWindowProc([this](platform::loop::MessageTarget&, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
        // Notices of a clip already cut off name a handle that is gone: ignored.
        if (message == waveout::MM_WOM_DONE && wParam == handle_ && count_ > 0 &&
            reinterpret_cast<waveout::WaveHeader*>(lParam) == &headers_[count_ - 1])
          stop();
        return 0;
      });
    }
    const waveout::DeviceSpec device{
        target_.deviceName ? target_.deviceName() : DefaultDeviceName(), waveout::Pace::RealTime};
    if (const auto result =
            waveout::open(&handle_, device, format, waveout::Notify{window_->poster(), {}});
        result != waveout::MMSYSERR_NOERROR) {
      handle_ = 0;
      // No sound device: the game goes on without the sound.
      if (target_.openFailed) target_.openFailed(device.name, waveout::errorText(result));
      return;
    }
    samples_ = clip.samples;
    const std::size_t perBuffer = static_cast<std::size_t>(clip.sampleRate / 10) * clip.channels;
    count_ = (samples_.size() + perBuffer - 1) / perBuffer;
    headers_ = std::make_unique<waveout::WaveHeader[]>(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      waveout::WaveHeader& h = headers_[i];
      const std::size_t first = i * perBuffer, n = std::min(perBuffer, samples_.size() - first);
      h.data = reinterpret_cast<char*>(samples_.data() + first);
      h.bufferLength = static_cast<std::uint32_t>(n * sizeof(std::int16_t));
      if (waveout::prepareHeader(handle_, &h) != waveout::MMSYSERR_NOERROR ||
          waveout::write(handle_, &h) != waveout::MMSYSERR_NOERROR) {
        stop();
        return;
      }
    }
    if (!wait) return;
    while (headers_[count_ - 1].inQueue())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    stop();
  }

  void stop() override {
    if (!handle_) return;
    waveout::reset(handle_);
    for (std::size_t i = 0; i < count_; ++i) waveout::unprepareHeader(handle_, &headers_[i]);
    waveout::close(handle_);
    handle_ = 0;
    count_ = 0;
  }

 private:
  const WaveOutTarget target_;
  std::unique_ptr<platform::loop::MessageTarget> window_;
  waveout::DeviceHandle handle_ = 0;
  std::unique_ptr<waveout::WaveHeader[]> headers_;
  std::size_t count_ = 0;
  std::vector<std::int16_t> samples_;
};

std::unique_ptr<SoundDevice>& current() {
  static std::unique_ptr<SoundDevice> device;
  return device;
}

}  // namespace

void SetDefaultSoundDeviceName(std::function<std::string()> provider) {
  DefaultDeviceProvider() = std::move(provider);
}

std::unique_ptr<SoundDevice> MakeDefaultSoundDevice() {
  return std::make_unique<WaveOutDevice>(WaveOutTarget{});
}

std::unique_ptr<SoundDevice> MakeWaveOutSoundDevice(WaveOutTarget target) {
  return std::make_unique<WaveOutDevice>(std::move(target));
}

SoundDevice& CurrentSoundDevice() {
  auto& d = current();
  if (!d) d = MakeDefaultSoundDevice();
  return *d;
}

std::unique_ptr<SoundDevice> SetSoundDevice(std::unique_ptr<SoundDevice> device) {
  std::swap(current(), device);
  return device;
}

void PlaySoundFile(const std::filesystem::path& file, bool wait) {
  auto clip = LoadSound(file);
  CurrentSoundDevice().play(clip ? *clip : DefaultSound(), wait);
}

}  // namespace hadanka
