// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output: one growing stream of samples played through five rotating device
// buffers. The device returns each played buffer with a notice to the wave window; the window
// procedure refills it from the stream and writes it again, appends the next rendered word
// when the stream runs dry and closes the device when no buffer is queued any more.
//
// Samples are copied to the device as the host's int16 bytes: little-endian on every machine
// the engine is built for, which is the byte order of the device format.
#include "engine/audio/AudioOutput.h"

#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/audio/FileOutput.h"
#include "engine/settings/Setting.h"
#include "platform/dialog/Dialog.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace wo = platform::waveout;
using Clock = std::chrono::steady_clock;

namespace {

// Once this many bytes of a long uninterrupted stream have been handed to the device, the
// played part is dropped when the next word is appended (about 47 s of sound): only samples
// from SentBytes on are read again, and the stream's 32-bit byte counts never come near their
// limit, however long a book is read.
constexpr std::int32_t kCompactAfterBytes = 4 * 1024 * 1024;

// A stream whose device sends no notice for this long beyond the sound still queued at it has
// lost its device (the device accepts no buffer, or holds them for ever).
constexpr auto kWatchdogGrace = std::chrono::seconds(1);

constexpr const char* kMessageBoxTitle = "Mluvix";

std::int32_t computeBufferSize(const wo::WaveFormat& f) {
  const double perTenth = static_cast<double>(f.blockAlign) * f.samplesPerSec * f.channels * 0.1;
  std::int32_t size = platform::text::to32(perTenth).value_or(4410);
  return size - size % f.blockAlign;
}

void allocateBlocks(AudioState& a) {
  for (OutputBuffer& b : a.OutputBuffers) b.block.assign(static_cast<std::size_t>(a.BufferSize), 0);
}

void traceEvent(Engine& engine, std::string_view event, const std::string& details) {
  if (engine.trace.enabled()) engine.trace.event(event, details);
}

void storeDeviceError(AudioState& a, wo::Result r) {
  a.LastDeviceResult = r;
  a.DeviceErrorText = wo::errorText(r);
}

// Folds the open device's new underruns into the engine's count, and traces them.
void collectUnderruns(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.DeviceHandle == 0) return;
  const std::uint32_t count = wo::underrunCount(a.DeviceHandle);
  if (count <= a.DeviceUnderrunsSeen) return;
  a.Underruns += count - a.DeviceUnderrunsSeen;
  a.DeviceUnderrunsSeen = count;
  traceEvent(engine, "underrun",
             a.OpenDeviceName + " ran out of sound, " + std::to_string(a.Underruns) + " in all");
}

// Unprepares all five headers (one still held by the device stays prepared), then closes the
// device if none is queued. Returns whether the device is closed.
bool unprepareAndClose(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.DeviceHandle == 0) return true;  // closed by an earlier notice
  for (OutputBuffer& b : a.OutputBuffers) wo::unprepareHeader(a.DeviceHandle, &b.header);
  if (AnyBufferQueued(engine)) return false;
  collectUnderruns(engine);
  a.LastDeviceResult = wo::close(a.DeviceHandle);
  traceEvent(engine, "close", a.OpenDeviceName + " result " + std::to_string(a.LastDeviceResult));
  if (a.LastDeviceResult == wo::MMSYSERR_NOERROR || a.LastDeviceResult == wo::MMSYSERR_INVALHANDLE)
    a.DeviceHandle = 0;
  // A closed device sends no more notices (and any still on their way are passed over as a
  // closed device's): no buffer waits for one.
  if (a.DeviceHandle == 0)
    for (OutputBuffer& b : a.OutputBuffers) b.awaitingNotice = false;
  return a.DeviceHandle == 0;
}

void clearSpeaking(Engine& engine) {
  if (!engine.queue.Speaking) return;
  engine.queue.Speaking = false;
  traceEvent(engine, "speaking-cleared", "");
}

// Resets, unprepares and closes whatever device is open; the stream ends.
void abandonDevice(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.DeviceHandle != 0) {
    collectUnderruns(engine);
    wo::reset(a.DeviceHandle);
    for (OutputBuffer& b : a.OutputBuffers) wo::unprepareHeader(a.DeviceHandle, &b.header);
    a.LastDeviceResult = wo::close(a.DeviceHandle);
    traceEvent(engine, "close", a.OpenDeviceName + " result " + std::to_string(a.LastDeviceResult));
    a.DeviceHandle = 0;  // a device that still refuses to close is given up
  }
  for (OutputBuffer& b : a.OutputBuffers) b.awaitingNotice = false;
  a.Streaming = false;
  a.EndUndecided = false;
}

// The watchdog, run at the start of every submit step. It never fires while a notice is on
// its way (a buffer the device has returned but whose notice is not handled yet), so an engine
// thread that was busy for a while does not mistake its own backlog for a dead device.
void checkWatchdog(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.DeviceHandle == 0 || (!engine.queue.Speaking && !a.Streaming)) return;
  std::int64_t queuedAtDevice = 0;
  for (const OutputBuffer& b : a.OutputBuffers) {
    if (!b.awaitingNotice) continue;
    if (!b.header.inQueue()) return;  // returned: its notice is in flight
    queuedAtDevice += b.header.bufferLength;
  }
  const auto soundLeft = std::chrono::microseconds(
      queuedAtDevice * 1'000'000 / std::max<std::uint32_t>(a.WaveFormat.avgBytesPerSec, 1));
  const auto silentFor = Clock::now() - a.LastNotice;
  if (silentFor <= kWatchdogGrace + soundLeft) return;
  ++a.WatchdogFirings;
  traceEvent(
      engine, "watchdog",
      "no notice for " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(silentFor).count()) +
          " ms");
  abandonDevice(engine);
  clearSpeaking(engine);
}

bool moreSpeechComing(const QueueState& q) {
  return !q.StopFlag &&
         !(q.QueueText.empty() && q.QueueWord.empty() && isEmptySequence(q.PendingSamples));
}

OutputBuffer* bufferOf(AudioState& a, std::intptr_t lParam) {
  for (OutputBuffer& b : a.OutputBuffers)
    if (reinterpret_cast<std::intptr_t>(&b.header) == lParam) return &b;
  return nullptr;
}

// The engine's own notices that start a stream: one per buffer, with wParam 0 (the device's
// notices carry its handle).
void postStartNotices(AudioState& a) {
  for (OutputBuffer& b : a.OutputBuffers)
    a.WaveWindow->post(wo::MM_WOM_DONE, 0, reinterpret_cast<std::intptr_t>(&b.header));
}

// The stream's last bytes are out: the next rendered word joins the stream, or it ends.
void streamRanOut(Engine& engine) {
  AudioState& a = engine.audio;
  a.Streaming = false;
  if (upperBound(engine.queue.PendingSamples) != 0) {
    AppendWord(engine);
    a.Streaming = true;
  } else {
    ++a.StreamEnds;
    traceEvent(engine, "end", "sent " + std::to_string(a.SentBytes));
  }
}

// Copies the stream's next bytes (at most one buffer) into the buffer and writes it. decide:
// whether handing out the last bytes settles the stream's end at once (see EndUndecided).
void fillAndWrite(Engine& engine, OutputBuffer& buffer, bool decide) {
  AudioState& a = engine.audio;
  const std::int32_t remaining = a.QueuedBytes - a.SentBytes;
  const std::int32_t length = remaining > a.BufferSize ? a.BufferSize : remaining;
  if (a.SentBytes == 0) a.FirstWriteTime = Clock::now();
  buffer.header.bufferLength = static_cast<std::uint32_t>(length);
  std::memcpy(buffer.block.data(),
              reinterpret_cast<const char*>(a.PlaybackSamples.data()) + a.SentBytes,
              static_cast<std::size_t>(length));
  a.SentBytes += length;
  if (remaining <= a.BufferSize) {
    if (decide)
      streamRanOut(engine);
    else
      a.EndUndecided = true;
  }
  a.LastDeviceResult = wo::write(a.DeviceHandle, &buffer.header);
  if (a.LastDeviceResult == wo::MMSYSERR_NOERROR)
    buffer.awaitingNotice = true;
  else
    storeDeviceError(a, a.LastDeviceResult);  // the client learns why; the watchdog ends it
}

void bufferDone(Engine& engine, OutputBuffer& buffer) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  // The first notice after an early start settles what the submit step left open, whichever
  // buffer it is for.
  if (a.EndUndecided) {
    a.EndUndecided = false;
    if (a.Streaming && !q.StopFlag) streamRanOut(engine);
  }
  if (!buffer.awaitingNotice || buffer.header.inQueue()) return;  // not a notice of this stream
  buffer.awaitingNotice = false;
  a.LastNotice = Clock::now();
  collectUnderruns(engine);

  if (q.StopFlag) a.Streaming = false;
  if (a.Streaming) {
    fillAndWrite(engine, buffer, true);
    return;
  }
  // Not streaming: the stream has ended or was stopped. Speaking stays true while a written
  // buffer is still playing, so a client waiting for the end of speech waits until it is heard.
  // A device that takes buffers as fast as they come (a file) runs dry before the next word is
  // rendered: while more speech is coming its buffers wait for resumeParkedStream instead, so
  // that one device serves the whole text.
  if (a.Device.pace == wo::Pace::Fast && moreSpeechComing(q)) return;
  if (unprepareAndClose(engine)) clearSpeaking(engine);
}

// A stream whose buffers all wait (see bufferDone) goes on with the next rendered word, or
// closes the device when no more speech is coming. Returns whether it found such a stream.
bool resumeParkedStream(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  // Only a file device parks its stream; any other stream that is not going on has ended
  // or lost its device, and the watchdog and the notices deal with it.
  if (a.Device.pace != wo::Pace::Fast) return false;
  if (!q.Speaking || a.Streaming || a.DeviceHandle == 0 || q.StopFlag) return false;
  for (const OutputBuffer& b : a.OutputBuffers)
    if (b.awaitingNotice || b.header.inQueue()) return false;  // still playing out
  if (isEmptySequence(q.PendingSamples)) {
    if (!moreSpeechComing(q) && unprepareAndClose(engine)) clearSpeaking(engine);
    return true;
  }
  // Everything before was sent: the word becomes the whole stream.
  a.PlaybackSamples.swap(q.PendingSamples);
  makeEmpty(q.PendingSamples);
  a.QueuedBytes = 2 * upperBound(a.PlaybackSamples);
  a.SentBytes = 0;
  a.Streaming = true;
  traceEvent(engine, "append", std::to_string(a.QueuedBytes) + " bytes, resumed");
  a.LastNotice = Clock::now();
  for (OutputBuffer& b : a.OutputBuffers) b.awaitingNotice = true;
  postStartNotices(a);
  return true;
}

}  // namespace

AudioState::AudioState() = default;

AudioState::~AudioState() {
  if (DeviceHandle == 0) return;
  wo::reset(DeviceHandle);
  for (OutputBuffer& b : OutputBuffers) wo::unprepareHeader(DeviceHandle, &b.header);
  wo::close(DeviceHandle);
}

void InitAudioOutput(Engine& engine) {
  AudioState& a = engine.audio;
  a.WaveFormat = wo::WaveFormat{1, 1, 22050, 44100, 2, 16, 0};
  a.BufferSize = platform::text::to32(44100 * 0.1).value_or(4410);
  a.BufferSize -= a.BufferSize % a.WaveFormat.blockAlign;
  allocateBlocks(a);
}

void SubmitWord(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  try {
    if (a.ToFile) {
      SubmitWordToFile(engine);
      return;
    }
    checkWatchdog(engine);
    if (resumeParkedStream(engine)) return;
    const std::int64_t bytes = 2 * static_cast<std::int64_t>(upperBound(q.PendingSamples));
    if (q.Speaking || bytes == 0 || AnyBufferQueued(engine) || q.StopFlag) return;
    q.Speaking = true;

    // A device left open by a stream whose closing notice has not come yet holds no buffer
    // (tested above): close it rather than lose it.
    if (a.DeviceHandle != 0) abandonDevice(engine);

    a.OpenDeviceName = ConfiguredAudioDevice(engine);
    wo::Result r = wo::MMSYSERR_ERROR;
    wo::DeviceHandle handle = 0;
    if (a.WaveWindow && bytes <= INT32_MAX) {
      wo::Notify notify;
      notify.target = a.WaveWindow->poster();
      r = wo::open(&handle, wo::DeviceSpec{a.OpenDeviceName, a.Device.pace}, a.WaveFormat,
                   std::move(notify));
    }
    if (r != wo::MMSYSERR_NOERROR) {
      // No notice will ever come: the word is dropped and Speaking cleared, so a client
      // waiting for the end of speech goes on; the next word tries the device again.
      storeDeviceError(a, r);
      if (!a.WaveWindow) a.DeviceErrorText = "The wave window is not created.";
      traceEvent(engine, "open", a.OpenDeviceName + " failed: " + a.DeviceErrorText);
      makeEmpty(q.PendingSamples);
      q.Speaking = false;
      return;
    }
    a.DeviceHandle = handle;
    ++a.StreamsOpened;
    traceEvent(engine, "open", a.OpenDeviceName + " " + std::to_string(bytes) + " bytes");

    a.PlaybackSamples = q.PendingSamples;
    makeEmpty(q.PendingSamples);
    a.BufferSize = computeBufferSize(a.WaveFormat);
    allocateBlocks(a);
    a.QueuedBytes = static_cast<std::int32_t>(bytes);
    for (OutputBuffer& b : a.OutputBuffers) {
      b.header.data = b.block.data();
      b.header.bufferLength = static_cast<std::uint32_t>(a.BufferSize);
      b.header.flags.store(0);
      b.header.loops = 0;
      a.LastDeviceResult = wo::prepareHeader(a.DeviceHandle, &b.header);
      if (a.LastDeviceResult != wo::MMSYSERR_NOERROR) {
        a.DeviceErrorText = wo::errorText(a.LastDeviceResult);
        platform::dialog::showMessage(a.DeviceErrorText, kMessageBoxTitle,
                                      platform::dialog::Icon::Error);
      }
    }
    a.Streaming = true;
    a.SentBytes = 0;
    a.EndUndecided = false;
    a.DeviceUnderrunsSeen = 0;
    a.LastNotice = Clock::now();
    for (OutputBuffer& b : a.OutputBuffers) b.awaitingNotice = true;
    // Early start: the buffers the first posted notices would fill are written now, so that
    // the word is heard while the synthesis step of this pass renders the next one, however
    // long that takes. The notices are still posted; one for a buffer written here finds it
    // queued and is passed over. Only the stream's end waits for them: the next word may be
    // rendered before they come (EndUndecided).
    for (OutputBuffer& b : a.OutputBuffers) {
      if (a.SentBytes >= a.QueuedBytes) break;
      fillAndWrite(engine, b, false);
    }
    postStartNotices(a);
  } catch (...) {
    // The step ends; the next pass goes on from the state it left.
  }
}

void AppendWord(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  if (!q.Speaking) return;
  const std::int32_t n = upperBound(q.PendingSamples);
  const std::int32_t bytes = 2 * n;
  if (bytes == 0) return;
  if (a.SentBytes >= kCompactAfterBytes) {
    a.PlaybackSamples.erase(a.PlaybackSamples.begin(), a.PlaybackSamples.begin() + a.SentBytes / 2);
    a.QueuedBytes -= a.SentBytes;
    a.SentBytes = 0;
  }
  a.QueuedBytes += bytes;
  const std::int32_t old = upperBound(a.PlaybackSamples);
  a.PlaybackSamples.resize(static_cast<std::size_t>(old) + static_cast<std::size_t>(n) + 1);
  std::copy(q.PendingSamples.begin(), q.PendingSamples.begin() + n,
            a.PlaybackSamples.begin() + old);
  a.PlaybackSamples.back() = 0;
  q.Speaking = true;
  makeEmpty(q.PendingSamples);
  a.Streaming = true;
  traceEvent(engine, "append",
             std::to_string(bytes) + " bytes, queued " + std::to_string(a.QueuedBytes));
}

std::intptr_t WaveWindowProc(Engine& engine, platform::loop::MessageTarget& window,
                             std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == wo::MM_WOM_DONE) {
    try {
      // wParam is 0 for the engine's own start-up notices and the device handle for the
      // device's: a notice of a device closed since is a leftover and changes nothing.
      const bool current = wParam == 0 || wParam == engine.audio.DeviceHandle;
      if (OutputBuffer* b = bufferOf(engine.audio, lParam); b && current) bufferDone(engine, *b);
    } catch (...) {
      // The handling of this notice ends; it is still passed on.
    }
  }
  if (!engine.audio.PreviousWindowProc) return 0;
  return window.callWindowProc(engine.audio.PreviousWindowProc, message, wParam, lParam);
}

void StopPlayback(Engine& engine) {
  AudioState& a = engine.audio;
  QueueState& q = engine.queue;
  q.StopFlag = true;
  a.Streaming = false;
  a.EndUndecided = false;
  q.Speaking = false;
  q.QueueText.clear();
  q.ReadPos = 1;
  if (a.DeviceHandle != 0) a.LastDeviceResult = wo::reset(a.DeviceHandle);
  traceEvent(engine, "stop", "reset result " + std::to_string(a.LastDeviceResult));
}

void HookWaveWindow(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.Hooked) return;
  if (!a.WaveWindow) a.WaveWindow = std::make_unique<platform::loop::MessageTarget>();
  a.PreviousWindowProc = a.WaveWindow->setWindowProc(
      [&engine](platform::loop::MessageTarget& window, std::uint32_t message, std::uintptr_t wParam,
                std::intptr_t lParam) {
        return WaveWindowProc(engine, window, message, wParam, lParam);
      });
  a.Hooked = true;
}

void UnhookWaveWindow(Engine& engine) {
  AudioState& a = engine.audio;
  if (a.Hooked && a.WaveWindow) {
    a.WaveWindow->setWindowProc(a.PreviousWindowProc);
    a.PreviousWindowProc = nullptr;
    a.Hooked = false;
  }
  // The window goes: its notices can no longer close the device, so it is closed here (the
  // writer thread must not outlive the engine). A file output not finished by now never will
  // be: it is dropped, and the old file stays.
  abandonDevice(engine);
  AbandonFileOutput(engine);
  clearSpeaking(engine);
  a.WaveWindow.reset();
}

void SelectAudioDevice(Engine& engine, const std::string& name, bool fast) {
  SelectFileOutput(engine, name);
  engine.audio.Device.name = name;
  engine.audio.Device.pace = fast ? wo::Pace::Fast : wo::Pace::RealTime;
}

std::string ConfiguredAudioDevice(const Engine& engine) {
  if (!engine.audio.Device.name.empty()) return engine.audio.Device.name;
  std::string name = wo::deviceNameFromEnvironment();
  if (!name.empty()) return name;
  const std::u16string& value = engine.GlobalSettings.Text(u"Audio", u"Device");
  if (!value.empty()) return platform::text::toUtf8(value);
  return "default";
}

bool AnyBufferQueued(const Engine& engine) {
  for (const OutputBuffer& b : engine.audio.OutputBuffers)
    if (b.header.inQueue()) return true;
  return false;
}

std::string DeviceErrorText(const Engine& engine) {
  return engine.audio.DeviceErrorText;
}

}  // namespace mluvix
