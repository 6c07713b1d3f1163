// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound player: reads a WAV file and plays it, synchronously (the thread blocks
// until the sound has ended, no events are dispatched meanwhile) or asynchronously (returns
// at once). A new sound cuts off one still playing. A file that is missing or unreadable
// plays the default chime in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hadanka {

struct SoundClip {
  std::string source;  // the file it came from, or "default" for the fallback chime
  int sampleRate = 22050;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved when channels > 1
  double seconds() const;
};

// Reads any format libsndfile knows into 16-bit samples; nullopt when it cannot be read.
std::optional<SoundClip> LoadSound(const std::filesystem::path& file);
SoundClip DefaultSound();

// Where sounds go. The process has one current device, made on first use.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Stops a sound still playing, then plays the clip; with wait, returns when it has ended.
  virtual void play(const SoundClip& clip, bool wait) = 0;
  // Cuts off a clip still playing.
  virtual void stop() {}
};

SoundDevice& CurrentSoundDevice();
// Replaces the current device (tests install a recording one) and returns the previous one;
// an empty pointer brings back the default device on next use.
std::unique_ptr<SoundDevice> SetSoundDevice(std::unique_ptr<SoundDevice> device);
// The default: the platform's wave-out layer on the device SetDefaultSoundDeviceName's
// provider names at each clip, MLUVIX_AUDIO_DEVICE until one is set.
std::unique_ptr<SoundDevice> MakeDefaultSoundDevice();
// The game sets the device its speech engine uses, so that the sounds, the Czech and the
// English speech all go where the one device setting says; an empty provider brings back
// MLUVIX_AUDIO_DEVICE.
void SetDefaultSoundDeviceName(std::function<std::string()> provider);

// A wave-out player of its own: each clip goes to the device `deviceName` gives at that moment
// (a wave-out device name), at real-time pace; when the device cannot be opened, openFailed
// (if set) is told the device's name and its error text, and the clip is dropped.
struct WaveOutTarget {
  std::function<std::string()> deviceName;
  std::function<void(const std::string& device, const std::string& error)> openFailed;
};
std::unique_ptr<SoundDevice> MakeWaveOutSoundDevice(WaveOutTarget target);

// LoadSound, or the default chime when that fails, handed to the current device.
void PlaySoundFile(const std::filesystem::path& file, bool wait);

}  // namespace hadanka
