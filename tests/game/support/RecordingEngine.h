// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the speech engine: an automation server library with the methods the game
// calls by name (SayIt, IsSpeaking) that records every text handed to it. Tests register it
// under "ozvik.app" in a registry of their own and read the log here.
#pragma once

#include <string>
#include <vector>

namespace hadanka::testing {

struct RecordingEngineLog {
  std::vector<std::u16string> said;  // every SayIt text, in order
  int speakingAnswers = 0;           // IsSpeaking answers true this many more times, then false
  int isSpeakingCalls = 0;
  // An engine that takes time to speak: when either is set, every SayIt makes IsSpeaking
  // answer false quietPerSay times (the ticks before the audio starts), then true
  // speakingPerSay times, then false.
  int quietPerSay = 0;
  int speakingPerSay = 0;
  int quietAnswers = 0;  // false answers still to come before the speaking ones
  int cutOff = 0;        // SayIt calls that came before the previous text was heard to its end
  int created = 0;       // objects handed out by the factory
  int alive = 0;         // objects not yet released
};

RecordingEngineLog& recordingEngineLog();

}  // namespace hadanka::testing
