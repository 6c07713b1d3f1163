// Audio output: rendered words stream through five rotating 0.1 s device buffers; the wave
// window's procedure refills each buffer the device returns.
#pragma once

#include "engine/audio/AudioState.h"

namespace mluvix {

struct Engine;

void InitAudioOutput(Engine& engine);   // at the creation of the voice object
void SubmitWord(Engine& engine);        // the submit step of every pipeline pass
void StopPlayback(Engine& engine);      // Say and Reset while Speaking
void HookWaveWindow(Engine& engine);    // load of the wave window
void UnhookWaveWindow(Engine& engine);  // unload of the wave window

}  // namespace mluvix
