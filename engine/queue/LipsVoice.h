// SPDX-License-Identifier: GPL-3.0-or-later
// The one voice object, GlobalVoice: owns the speech queue and the 50 ms engine tick.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/voice/VoiceDatabase.h"
#include "platform/loop/Loop.h"
#include "platform/loop/Watchdog.h"

namespace mluvix {

struct Engine;

class LipsVoice {
 public:
  // Creation: InitRenderer, WordSeparation := 0, empty PendingSamples, InitAudioOutput,
  // BuildNumeralTables, Volume := 10, then the 50 ms timer on the creating thread.
  explicit LipsVoice(Engine& engine);
  // Destruction: StopFlag := true, empty PendingSamples, stop the timer.
  ~LipsVoice();
  LipsVoice(const LipsVoice&) = delete;
  LipsVoice& operator=(const LipsVoice&) = delete;

  void Say(std::u16string_view text);
  void SayLater(std::u16string_view text);
  void Reset();
  bool IsSpeaking() const;
  void SelectVoice(std::u16string_view voiceName);
  // Loads the voice from these files, unless they are the ones loaded already, and says in
  // the trace what it holds and what was wrong with it.
  void SelectVoiceFiles(const VoiceFiles& files);
  void SpeakEvent();
  std::uint32_t TimerId() const;
  // One engine tick: what the 50 ms timer runs (and a tool's explicit pass).
  void Tick();

 private:
  Engine& engine_;
  std::unique_ptr<platform::loop::ThreadTimer> timer_;
  // Says once when speech was queued and no tick ran within a second (the host thread does not
  // dispatch): otherwise the engine would stay silent without a word. Only until the first
  // tick: a thread that has dispatched once does dispatch, and a later late tick is a host busy
  // for a while (the game waits for a sound to end), whose speech goes on when it dispatches.
  std::unique_ptr<platform::loop::Watchdog> watchdog_;
  bool ticked_ = false;
};

}  // namespace mluvix
