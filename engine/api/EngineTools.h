// SPDX-License-Identifier: GPL-3.0-or-later
// A second interface of App for the engine's own tools (mluvix): watch the pipeline, look at
// what the front end makes of a word, render unit strings, and drive the pipeline without the
// 50 ms timer. Obtained with QueryInterface(kIID_IEngineTools); not part of the type library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Automation.h"

namespace mluvix {

inline const platform::automation::Guid kIID_IEngineTools{
    0x3C1E2A70, 0x5B4D, 0x4E21, {0x9A, 0x6F, 0x2D, 0x41, 0x7C, 0x88, 0x10, 0x5E}};

struct StageReport {
  std::string_view stage;           // "submit", "synthesise" or "cut"
  std::u16string_view queueWord;    // QueueWord after the stage
  std::int32_t punctClass = 0;      // PunctClass after the stage
  std::int32_t pendingSamples = 0;  // upper bound of PendingSamples after the stage
  std::u16string_view lastUnits;    // unit string of the word rendered last
  bool speaking = false;
  bool idle = false;           // queue idle and no device buffer queued
  std::uint32_t cutCount = 0;  // words cut so far (QueueState::CutCount), empty ones included
};

// Like _App, every call belongs to the engine's thread: from another one a Status call returns
// the wrong-thread status, SetStageObserver does nothing, IsIdle says true and LastDeviceError "".
class IEngineTools : public platform::automation::Unknown {
 public:
  using Status = platform::automation::Status;

  virtual void SetStageObserver(std::function<void(const StageReport&)> observer) = 0;
  // Loads PATH.idx and PATH.vce, or the voice of that name beside the engine when it has no
  // folder part.
  virtual Status SelectVoice(const std::string& pathOrName) = 0;
  virtual Status LoadDictionary(const std::string& path) = 0;
  // The pronunciation layer for a language: "sk" (Slovak, before the dictionary) or "cs" (none).
  virtual Status SetLanguage(const std::string& language) = 0;
  virtual Status ExpandNumbers(const std::u16string& text, std::u16string& out) = 0;
  // The unit string the renderer would receive for a cut word of that class at that tempo.
  virtual Status WordUnits(const std::u16string& word, std::int32_t punctClass, std::int16_t tempo,
                           std::u16string& out) = 0;
  // Renders one unit string as the next word (PrevUnitMarks carries over between calls): out
  // holds its samples followed by the spare element, as the renderer returns them.
  virtual Status RenderUnitString(const std::u16string& units, std::vector<std::int16_t>& out) = 0;
  // The device for the next stream: an ALSA PCM name, "null", or "wav:PATH". fast: the capture
  // device writes as fast as possible instead of at real-time pace.
  virtual Status SetAudioDevice(const std::string& name, bool fast) = 0;
  // The device the next stream opens: the one SetAudioDevice chose, else MLUVIX_AUDIO_DEVICE,
  // else [Audio] Device of the settings, else "default". A client that plays sound of its own
  // opens this one, so that everything it says goes to one place. "" on another thread.
  virtual std::string AudioDevice() = 0;
  // One pipeline pass now, as the 50 ms tick would run it, then dispatch pending notices.
  virtual Status RunPass() = 0;
  // Queue idle, Speaking false and no device buffer queued.
  virtual bool IsIdle() = 0;
  // The device's error text of the last failed open, or "".
  virtual std::string LastDeviceError() = 0;
  // What is wrong with the loaded voice (damaged records skipped, no units), or "".
  virtual std::string VoiceProblem() = 0;
  // Why the loaded voice cannot speak Czech, naming it ("voice PATH: reason"), or "": a file
  // refused, a name not found among the voices, no units, damage, a letter missing.
  virtual std::string VoiceRefusal() = 0;
  // Underruns since start-up: the times a device had nothing to play while its stream went
  // on (engine/audio/AudioState.h).
  virtual std::uint32_t Underruns() = 0;
};

}  // namespace mluvix
