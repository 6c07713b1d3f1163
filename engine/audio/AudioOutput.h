// SPDX-License-Identifier: GPL-3.0-or-later
// Audio output: rendered words stream through five rotating 0.1 s device buffers; the wave
// window's procedure refills each buffer the device returns.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioState.h"

namespace mluvix {

struct Engine;

void InitAudioOutput(Engine& engine);   // at the creation of the voice object
void SubmitWord(Engine& engine);        // the submit step of every pipeline pass
void StopPlayback(Engine& engine);      // Say and Reset while Speaking
void HookWaveWindow(Engine& engine);    // load of the wave window
void UnhookWaveWindow(Engine& engine);  // unload of the wave window

// The next rendered word joins the running stream (called only by WaveWindowProc).
void AppendWord(Engine& engine);
// The hooked procedure of the wave window: refills returned buffers, then chains to the
// previous procedure.
std::intptr_t WaveWindowProc(Engine& engine, platform::loop::MessageTarget& window,
                             std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// The device for the next stream: an ALSA PCM name, "null", "wav:PATH" or "file:PATH" (the
// file output, FileOutput.h: selecting any other device afterwards finishes it); empty = the
// configured one ([Audio] Device in vetra.ini, overridden by MLUVIX_AUDIO_DEVICE). fast: the
// capture device writes as fast as possible instead of at real-time pace.
void SelectAudioDevice(Engine& engine, const std::string& name, bool fast);
// The name the next open uses, resolved as above.
std::string ConfiguredAudioDevice(const Engine& engine);
// Whether any of the five device buffers is still queued at the device.
bool AnyBufferQueued(const Engine& engine);
// The device's error text of the last failed device call, or "".
std::string DeviceErrorText(const Engine& engine);

}  // namespace mluvix
