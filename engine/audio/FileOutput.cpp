// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio/FileOutput.h"

#include "engine/Engine.h"

namespace mluvix {

namespace {

void traceEvent(Engine& engine, std::string_view event, const std::string& details) {
  if (engine.trace.enabled()) engine.trace.event(event, details);
}

// The file failed: speech stops at once (nothing is rendered into a file that is gone), and
// the client reads why from the device error text.
void fileFailed(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  a.DeviceErrorText = a.File.error();
  a.LastDeviceResult = platform::waveout::MMSYSERR_ERROR;
  traceEvent(engine, "file", "failed: " + a.DeviceErrorText);
  q.StopFlag = true;
  q.QueueText.clear();
  q.ReadPos = 1;
  makeEmpty(q.PendingSamples);
  q.Speaking = false;
}

}  // namespace

void SelectFileOutput(Engine& engine, const std::string& name) {
  AudioState& a = engine.audio;
  if (a.ToFile) {
    a.ToFile = false;
    if (a.File.isOpen() && !a.File.finish()) {
      a.DeviceErrorText = a.File.error();
      a.LastDeviceResult = platform::waveout::MMSYSERR_ERROR;
    }
    traceEvent(engine, "file", "finished " + std::to_string(a.File.dataBytes()) + " bytes");
  }
  if (!name.starts_with(kFileOutputPrefix)) return;
  a.ToFile = true;
  a.DeviceErrorText.clear();
  if (!a.File.open(name.substr(kFileOutputPrefix.size()), a.WaveFormat)) {
    a.DeviceErrorText = a.File.error();
    a.LastDeviceResult = platform::waveout::MMSYSERR_ERROR;
  }
}

void SubmitWordToFile(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  if (q.StopFlag) return;
  const std::int32_t n = upperBound(q.PendingSamples);
  if (n > 0) {
    if (!a.File.isOpen()) {
      // Opening failed (the error is set): the word is dropped, as by a device that cannot
      // open.
      makeEmpty(q.PendingSamples);
      return;
    }
    if (!q.Speaking) {
      q.Speaking = true;
      ++a.StreamsOpened;
      a.FirstWriteTime = std::chrono::steady_clock::now();
    }
    if (!a.File.write(reinterpret_cast<const char*>(q.PendingSamples.data()),
                      2 * static_cast<std::size_t>(n))) {
      fileFailed(engine);
      return;
    }
    makeEmpty(q.PendingSamples);
  }
  // Speech ends with the last word written: nothing waits to be played.
  if (q.Speaking && q.QueueText.empty() && q.QueueWord.empty()) {
    q.Speaking = false;
    ++a.StreamEnds;
    traceEvent(engine, "end", "written " + std::to_string(a.File.dataBytes()));
  }
}

void AbandonFileOutput(Engine& engine) {
  engine.audio.File.abandon();
  engine.audio.ToFile = false;
}

}  // namespace mluvix
