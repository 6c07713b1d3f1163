// SPDX-License-Identifier: GPL-3.0-or-later
// Wave-out audio: the device operations a streaming client uses (open with a notice target,
// prepare, write, unprepare, reset, close, error text) and the in-queue flag of each buffer
// header, over three devices chosen by name:
//   - an ALSA PCM name ("default" when the name is empty): libasound;
//   - "null": silent, keeps real-time pace;
//   - "wav:PATH": writes every byte played to the WAV file PATH, at real-time pace or, when
//     the pace is Fast, as fast as possible;
//   - "owner:KEY": hands every buffer to the sink the host program registered under KEY
//     (setOwnerSink) instead of a sound card: a program that forwards the sound elsewhere.
//
// Each open device has one writer thread. It plays the written headers in order and, when a
// header's last byte has been played, clears its in-queue flag, sets its done flag and then
// notifies: MM_WOM_DONE (wParam = the device handle, lParam = the header) posted to the
// MessagePoster given at open, and/or the callback given at open (called on the writer thread).
// The writer thread touches nothing but its device and the headers' flags.
//
// Handles are never reused within a process, so a call on a handle that was closed returns
// MMSYSERR_INVALHANDLE instead of touching freed memory (a repeated close is harmless).
// All operations may be called from any thread except a device's own callback.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/Loop.h"

namespace platform::waveout {

using Result = std::uint32_t;  // MMRESULT
inline constexpr Result MMSYSERR_NOERROR = 0;
inline constexpr Result MMSYSERR_ERROR = 1;
inline constexpr Result MMSYSERR_BADDEVICEID = 2;
inline constexpr Result MMSYSERR_ALLOCATED = 4;  // device busy
inline constexpr Result MMSYSERR_INVALHANDLE = 5;
inline constexpr Result MMSYSERR_NODRIVER = 6;  // no such device / no sound system
inline constexpr Result MMSYSERR_NOMEM = 7;
inline constexpr Result MMSYSERR_INVALPARAM = 11;
inline constexpr Result WAVERR_BADFORMAT = 32;
inline constexpr Result WAVERR_STILLPLAYING = 33;
inline constexpr Result WAVERR_UNPREPARED = 34;

inline constexpr std::uint32_t MM_WOM_DONE = 0x3BD;

// Header flags.
inline constexpr std::uint32_t WHDR_DONE = 0x01;
inline constexpr std::uint32_t WHDR_PREPARED = 0x02;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x10;

// The PCM format (WAVEFORMATEX). Only 16-bit and 8-bit PCM are accepted.
struct WaveFormat {
  std::uint16_t formatTag = 1;  // PCM
  std::uint16_t channels = 1;
  std::uint32_t samplesPerSec = 22050;
  std::uint32_t avgBytesPerSec = 44100;
  std::uint16_t blockAlign = 2;
  std::uint16_t bitsPerSample = 16;
  std::uint16_t extraSize = 0;
};

// A device buffer header (WAVEHDR). The client owns it and its data block and keeps both alive
// while the header is prepared. flags is shared with the writer thread: test WHDR_INQUEUE
// through inQueue().
struct WaveHeader {
  char* data = nullptr;
  std::uint32_t bufferLength = 0;  // bytes to play, at most the block's size
  std::uint32_t bytesRecorded = 0;
  std::uintptr_t user = 0;
  std::atomic<std::uint32_t> flags{0};
  std::uint32_t loops = 0;
  WaveHeader* next = nullptr;
  std::uintptr_t reserved = 0;

  bool inQueue() const { return (flags.load(std::memory_order_acquire) & WHDR_INQUEUE) != 0; }
  bool done() const { return (flags.load(std::memory_order_acquire) & WHDR_DONE) != 0; }
};

using DeviceHandle = std::uint32_t;  // 0 is never a valid handle

// How the silent and capture devices pace their output. ALSA always plays at its own pace.
enum class Pace {
  RealTime,  // a buffer takes as long to play as its sound lasts
  Fast,      // a buffer is played as soon as it is written
  Held,      // a buffer is played only when stepDevice() lets it (deterministic tests)
};

struct DeviceSpec {
  std::string name;  // "", an ALSA PCM name, "null" or "wav:PATH"
  Pace pace = Pace::RealTime;
};

// Where a device reports returned buffers. Either or both may be set.
struct Notify {
  loop::MessagePoster target;  // receives MM_WOM_DONE(handle, header) on its own thread
  // Called on the writer thread after the header's flags are updated; must not call back into
  // this device.
  std::function<void(WaveHeader*)> callback;
};

// waveOutOpen: opens the device for the format. On failure *handle is 0 and the result tells
// why; errorText() then gives the device's own words (ALSA's message, say).
Result open(DeviceHandle* handle, const DeviceSpec& device, const WaveFormat& format,
            Notify notify);
// waveOutPrepareHeader: needs data and bufferLength; sets WHDR_PREPARED, clears WHDR_DONE.
Result prepareHeader(DeviceHandle handle, WaveHeader* header);
// waveOutUnprepareHeader: WAVERR_STILLPLAYING (and the header stays prepared) while the header
// is in the queue.
Result unprepareHeader(DeviceHandle handle, WaveHeader* header);
// waveOutWrite: queues a prepared header (WAVERR_UNPREPARED otherwise); sets WHDR_INQUEUE.
Result write(DeviceHandle handle, WaveHeader* header);
// waveOutReset: stops at once; every queued header is returned (flags updated before this
// returns, notices posted in queue order). No byte of a returned header reaches the back end
// after this returns; ALSA drops what it holds instead of draining it.
Result reset(DeviceHandle handle);
// waveOutClose: WAVERR_STILLPLAYING while any header is queued; the handle is invalid after a
// successful close.
Result close(DeviceHandle handle);
// The device's error text for a result: the text of the last failure that returned it when the
// device supplied one, else the standard wording.
std::string errorText(Result result);

// Underruns of an open device since it was opened (0 for a handle that is not open): the
// times it had nothing to play while its stream went on, that is a buffer was written after
// everything before it had played (at the real-time and held paces, and ALSA), or ALSA itself
// ran out while buffers were queued. The fast pace has no time and counts none.
std::uint32_t underrunCount(DeviceHandle handle);

// Held pace only: lets up to count queued buffers play; returns how many did. Their notices
// are posted before this returns.
int stepDevice(DeviceHandle handle, int count);

// The device name from the environment (MLUVIX_AUDIO_DEVICE), or "" when it is unset.
std::string deviceNameFromEnvironment();

// The owner device. The host program registers a sink under a key before the engine opens
// "owner:KEY"; the device takes a copy of the sink at open, so a later change applies to the
// next stream. At real-time pace a buffer goes to the sink no earlier than `lead` before the
// moment it would start playing after the buffers handed over before it, so the sink never
// holds more than `lead` of sound that a reset could no longer take back; at Fast pace every
// buffer goes at once, at Held pace when stepDevice() lets it. A reset drops every queued
// buffer that has not gone to the sink yet.
inline constexpr std::string_view kOwnerPrefix = "owner:";

struct OwnerSink {
  // Called on the device's writer thread with one buffer's bytes in the stream's format; it
  // must not call back into the device.
  std::function<void(const char* data, std::uint32_t bytes, const WaveFormat& format)> play;
  std::chrono::milliseconds lead{200};
  // How many times faster than it lasts the sink plays what it is given (a sink that time-scales
  // the sound): at real-time pace the buffers go that much faster. 1 plays it as it is.
  double speed = 1.0;
};

// Registers (or, with an empty play, removes) the sink of a key. Any thread.
void setOwnerSink(const std::string& key, OwnerSink sink);

// The capture device's file: 44-byte canonical RIFF/WAVE header followed by the data chunk.
// It replaces its path as soon as its header is written and grows there (tests read it while
// it grows): every buffer's bytes are written as it starts to play, the header's sizes at most
// a second later and at the close, so the file is valid at any time. Passing the 4 GiB a WAV
// file can hold, or a failed write, ends the recording and the device's next write fails with
// the reason. For a file that must appear only when complete, the engine's "file:PATH" output
// is the one to use.
inline constexpr std::string_view kCapturePrefix = "wav:";

// The canonical RIFF/WAVE header of a file whose data chunk holds dataBytes in the format.
inline constexpr std::size_t kWaveFileHeaderBytes = 44;
std::array<unsigned char, kWaveFileHeaderBytes> waveFileHeader(const WaveFormat& format,
                                                               std::uint32_t dataBytes);
// Writes a whole WAV file of the samples (little-endian); false when it cannot be written,
// with the reason in *error ("cannot write PATH: No space left on device") when given.
bool writeWaveFile(const std::string& path, const std::vector<std::int16_t>& samples,
                   const WaveFormat& format = {}, std::string* error = nullptr);

}  // namespace platform::waveout
