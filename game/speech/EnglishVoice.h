// SPDX-License-Identifier: GPL-3.0-or-later
// The English voice for word lists marked "*english": a speech component that can list its
// voice modes by name, select one, take one numeric voice parameter and speak a text.
// The component behind it is libespeak-ng, whose voice variants are the modes.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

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
};

// Makes the component, or nothing when it is not available.
using EnglishVoiceFactory = std::function<std::unique_ptr<EnglishVoice>()>;
// Replaces the factory (tests install a stand-in) and returns the previous one; an empty
// factory brings back the default.
EnglishVoiceFactory SetEnglishVoiceFactory(EnglishVoiceFactory factory);
std::unique_ptr<EnglishVoice> MakeEnglishVoice();

// The default component: espeak-ng on its own audio output (silent when MLUVIX_AUDIO_DEVICE
// names the null or a capture device), or nothing when it was left out of the build or
// cannot start.
std::unique_ptr<EnglishVoice> MakeEspeakVoice();

}  // namespace hadanka
