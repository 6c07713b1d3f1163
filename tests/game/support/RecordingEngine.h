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
  int created = 0;  // objects handed out by the factory
  int alive = 0;    // objects not yet released
};

RecordingEngineLog& recordingEngineLog();

}  // namespace hadanka::testing
