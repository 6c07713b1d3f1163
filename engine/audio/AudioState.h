// SPDX-License-Identifier: GPL-3.0-or-later
// Engine-wide values of the audio output: the stream being played, the five device buffers,
// the open device and the hidden wave window that receives the device's notices.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Samples.h"
#include "platform/loop/Loop.h"
#include "platform/waveout/WaveFileWriter.h"
#include "platform/waveout/WaveOut.h"

namespace mluvix {

inline constexpr int kOutputBufferCount = 5;

// One device buffer: a memory block of BufferSize bytes and the device header over it.
struct OutputBuffer {
  std::vector<char> block;
  platform::waveout::WaveHeader header;
  // A buffer-done notice is owed for this buffer: posted at the start of a stream, or the
  // buffer was written. A notice for a buffer that is not owed one, or that is still queued at
  // the device, is a leftover of an earlier stream and is ignored.
  bool awaitingNotice = false;
};

struct AudioState {
  AudioState();
  ~AudioState();  // closes a device still open (resets it first)
  AudioState(const AudioState&) = delete;
  AudioState& operator=(const AudioState&) = delete;

  platform::waveout::WaveFormat WaveFormat;  // 16-bit mono PCM at 22,050 Hz, set at set-up
  SampleSeq PlaybackSamples{0};  // the stream: the submitted word and every word appended
  std::int32_t QueuedBytes = 0;  // bytes of PlaybackSamples to be played (2 x upper bound)
  std::int32_t SentBytes = 0;    // bytes of PlaybackSamples already copied into buffers
  bool Streaming = false;        // the stream still has data to hand to the device
  std::int32_t BufferSize = 0;   // bytes per device buffer: 4410 (0.1 s)
  std::array<OutputBuffer, kOutputBufferCount> OutputBuffers;  // buffers 1 .. 5 at 0 .. 4
  platform::waveout::DeviceHandle DeviceHandle = 0;            // 0 while no device is open
  platform::waveout::Result LastDeviceResult = 0;
  std::string DeviceErrorText;  // UTF-8, for LastDeviceResult of the last failed call

  // The wave window: created by HookWaveWindow, destroyed by UnhookWaveWindow.
  std::unique_ptr<platform::loop::MessageTarget> WaveWindow;
  platform::loop::WindowProc PreviousWindowProc;  // empty when not hooked
  bool Hooked = false;

  // The device for the next stream. An empty name means the configured one (resolved at each
  // open: MLUVIX_AUDIO_DEVICE, else [Audio] Device of vetra.ini, else ALSA "default").
  platform::waveout::DeviceSpec Device;
  std::string OpenDeviceName;  // the resolved name of the open device, for the trace

  // The file output ("file:PATH" selected): the stream goes straight into this file in large
  // blocks, with no device, buffers or notices. It is opened when selected and finished (made
  // the file at PATH) when another device is selected; one never finished is abandoned.
  platform::waveout::WaveFileWriter File;
  bool ToFile = false;

  // The watchdog: the time of the last buffer-done notice (or of the open). A stream whose
  // device sends no notice for a second beyond the sound still queued at it is ended.
  std::chrono::steady_clock::time_point LastNotice{};
  std::uint32_t WatchdogFirings = 0;

  // Statistics for benchmarks and tools: the times the stream ran dry (its last bytes were
  // handed out with no word waiting) and when the first buffer of a stream was written.
  std::uint32_t StreamsOpened = 0;
  std::uint32_t StreamEnds = 0;
  std::chrono::steady_clock::time_point FirstWriteTime{};

  // The submit step wrote the stream's last bytes before the synthesis step of its pass had a
  // chance to render the next word: the first notice after it appends that word or ends the
  // stream, as the write itself would have done had it come through a notice.
  bool EndUndecided = false;

  // Underruns: the times a device had nothing to play while its stream went on, over every
  // stream since start-up (each one is traced as "underrun"). DeviceUnderrunsSeen: the open
  // device's own count already added in.
  std::uint32_t Underruns = 0;
  std::uint32_t DeviceUnderrunsSeen = 0;
};

}  // namespace mluvix
