// Stub: replaced by the audio output.
#include "engine/audio/AudioOutput.h"

#include "engine/Engine.h"

namespace mluvix {
void InitAudioOutput(Engine&) {}
void SubmitWord(Engine& engine) { makeEmpty(engine.queue.PendingSamples); }
void StopPlayback(Engine& engine) {
  engine.queue.StopFlag = true;
  engine.queue.Speaking = false;
  engine.queue.QueueText.clear();
  engine.queue.ReadPos = 1;
}
void HookWaveWindow(Engine&) {}
void UnhookWaveWindow(Engine&) {}
void SelectAudioDevice(Engine&, const std::string&, bool) {}
bool AnyBufferQueued(const Engine&) { return false; }
std::string DeviceErrorText(const Engine&) { return {}; }
}  // namespace mluvix
