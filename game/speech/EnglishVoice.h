// SPDX-License-Identifier: GPL-3.0-or-later
// The English voice for word lists marked "*english": a speech component that can list its
// voice modes by name, select one, take one numeric voice parameter and speak a text.
// The component behind it is libespeak-ng, whose voice variants are the modes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hadanka {

class EnglishVoice {
 public:
  virtual ~EnglishVoice() = default;
  virtual int ModeCount() = 0;
  // The name of mode i (counted from 0), or nullopt when the component rejects the number.
  virtual std::optional<QString> ModeName(int mode) = 0;
  virtual bool SelectMode(int mode) = 0;
  virtual void SetVoiceParameter(int value) = 0;
  // Returns at once; a new text cuts off one still being spoken.
  virtual void Speak(const QString& text) = 0;
  // Cuts off a text still being spoken (the Czech voice is about to speak).
  virtual void Stop() {}
};

// Makes the component, or nothing when it is not available.
using EnglishVoiceFactory = std::function<std::unique_ptr<EnglishVoice>()>;
// Replaces the factory (tests install a stand-in) and returns the previous one; an empty
// factory brings back the default.
EnglishVoiceFactory SetEnglishVoiceFactory(EnglishVoiceFactory factory);
std::unique_ptr<EnglishVoice> MakeEnglishVoice();

// The default component: espeak-ng, whose samples are played through the platform's wave-out
// layer on the device the Czech engine uses (GameAudioDevice), or nothing when it was left out
// of the build or cannot start. A voice that cannot start, or cannot open the device, says so
// in one line of the game's log (a Qt warning: standard error or the journal).
std::unique_ptr<EnglishVoice> MakeEspeakVoice();

// The rate of espeak-ng's samples, 0 while no espeak-ng voice runs.
int EspeakSampleRate();
// Called with the samples of each text espeak-ng speaks, as they go to the device (tests
// find them in a capture: espeak-ng's output varies slightly from one call to the next).
// Returns the previous observer; an empty one stops it.
using EnglishSamplesObserver = std::function<void(const std::vector<std::int16_t>&)>;
EnglishSamplesObserver SetEnglishSamplesObserver(EnglishSamplesObserver observer);

// The device everything the game says goes to: the engine's own choice (MLUVIX_AUDIO_DEVICE,
// else [Audio] Device of its settings, else "default"), or MLUVIX_AUDIO_DEVICE and then
// "default" when there is no engine to ask.
std::string GameAudioDevice();

}  // namespace hadanka
