// SPDX-License-Identifier: GPL-3.0-or-later
// The capture device: every byte played goes to a WAV file, in play order. The first open of a
// path in a process starts the file afresh; later opens of the same path (the next stream of
// the same client) append to it, so one file holds everything a session said. A buffer is
// recorded whole as it starts to play, so a reset that cuts a buffer short still leaves all
// of it in the file, and a buffer returned by a reset before it started is not recorded.
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/files/OutputFile.h"
#include "platform/waveout/Device.h"

namespace {

// Little-endian fields of the WAV header and samples.
void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

}  // namespace

namespace platform::waveout::detail {

namespace {

std::string_view bytesOf(const void* data, std::size_t size) {
  return {static_cast<const char*>(data), size};
}

// The file is written through files::OutputFile: a regular file starts as a temporary file
// beside the path, renamed over it once its header is written, then grows there with its
// header's sizes kept up to date; a device or fifo is written into as it is (sequentially,
// without the header's sizes updated, since it cannot seek).
class CaptureDevice final : public PacedDevice {
 public:
  CaptureDevice(DeviceHandle handle, const WaveFormat& format, Notify notify, Pace pace,
                files::OutputFile file, std::uint32_t dataBytes)
      : PacedDevice(handle, format, std::move(notify), pace),
        file_(std::move(file)),
        dataBytes_(dataBytes) {}
  ~CaptureDevice() override {
    stopWriter();
    if (file_.seekable() && !failed_) writeHeader();
    file_.commit();
  }

 protected:
  // Each buffer's bytes are written as it starts to play, so that the file holds what was
  // played at any moment; the header's sizes follow at most a second later (and at the close),
  // one write instead of three a buffer. A failed write, or one that would pass the 4 GiB a
  // WAV file can count, ends the recording: nothing more is written, and the device's next
  // write is refused with the reason (never cut silently).
  void consume(const char* data, std::uint32_t bytes) override {
    if (bytes == 0 || failed_) return;
    if (dataBytes_ > 0xFFFFFFFFu - kWaveFileHeaderBytes - bytes) {
      fail("the capture file passes the 4 GiB a WAV file can hold");
      return;
    }
    const bool written =
        file_.seekable() ? file_.writeAt(bytesOf(data, bytes), kWaveFileHeaderBytes + dataBytes_)
                         : file_.append(bytesOf(data, bytes));
    if (!written) {
      fail("Cannot write the capture file: " + file_.error());
      return;
    }
    dataBytes_ += bytes;
    const auto now = std::chrono::steady_clock::now();
    if (file_.seekable() && now - headerTime_ >= std::chrono::seconds(1)) {
      writeHeader();
      headerTime_ = now;
    }
  }
  bool failedOnWrite(std::string& why) override {
    if (!failed_) return false;
    why = failure_;
    return true;
  }

 private:
  void writeHeader() {
    const auto h = waveFileHeader(format_, dataBytes_);
    file_.writeAt(bytesOf(&h[4], 4), 4);
    file_.writeAt(bytesOf(&h[40], 4), 40);
  }
  void fail(std::string why) {
    failed_ = true;
    failure_ = std::move(why);
  }

  files::OutputFile file_;
  std::uint32_t dataBytes_;
  std::chrono::steady_clock::time_point headerTime_{};
  std::atomic<bool> failed_{false};
  std::string failure_;  // set before failed_
};

// Paths this process has captured to (by absolute, normalised path).
bool firstOpenOf(const std::string& path) {
  static std::mutex m;
  static std::set<std::string> seen;
  std::error_code ec;
  auto key = std::filesystem::absolute(path, ec).lexically_normal().string();
  std::lock_guard lock(m);
  return seen.insert(key).second;
}

}  // namespace

Result openCapture(DeviceHandle handle, const std::string& path, Pace pace,
                   const WaveFormat& format, Notify notify, std::unique_ptr<Device>& out) {
  if (path.empty()) {
    setErrorText(MMSYSERR_BADDEVICEID, "The capture device needs a file name (wav:PATH).");
    return MMSYSERR_BADDEVICEID;
  }
  const bool fresh = firstOpenOf(path);
  files::OutputFile file =
      fresh ? files::OutputFile::create(path) : files::OutputFile::extend(path);
  if (!file.open()) {
    setErrorText(MMSYSERR_ERROR, "Cannot write the capture file: " + file.error());
    return MMSYSERR_ERROR;
  }
  std::uint32_t dataBytes = 0;
  if (file.initialSize() > static_cast<long long>(kWaveFileHeaderBytes))
    dataBytes = static_cast<std::uint32_t>(file.initialSize() - kWaveFileHeaderBytes);
  const auto h = waveFileHeader(format, dataBytes);
  const bool written = file.seekable() ? file.writeAt(bytesOf(h.data(), h.size()), 0)
                                       : (!fresh || file.append(bytesOf(h.data(), h.size())));
  // A fresh file replaces the path as soon as its header is written, so that what was played
  // can be read from the path at any moment (tests watch a reset that way).
  if (!written || !file.publish()) {
    setErrorText(MMSYSERR_ERROR, "Cannot write the capture file: " + file.error());
    return MMSYSERR_ERROR;
  }
  out = std::make_unique<CaptureDevice>(handle, format, std::move(notify), pace, std::move(file),
                                        dataBytes);
  return MMSYSERR_NOERROR;
}

}  // namespace platform::waveout::detail

namespace platform::waveout {

std::array<unsigned char, kWaveFileHeaderBytes> waveFileHeader(const WaveFormat& f,
                                                               std::uint32_t dataBytes) {
  std::array<unsigned char, kWaveFileHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  put32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);
  put16(&h[20], f.formatTag);
  put16(&h[22], f.channels);
  put32(&h[24], f.samplesPerSec);
  put32(&h[28], f.avgBytesPerSec);
  put16(&h[32], f.blockAlign);
  put16(&h[34], f.bitsPerSample);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], dataBytes);
  return h;
}

bool writeWaveFile(const std::string& path, const std::vector<std::int16_t>& samples,
                   const WaveFormat& format, std::string* error) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<unsigned char> bytes(kWaveFileHeaderBytes + dataBytes);
  const auto header = waveFileHeader(format, dataBytes);
  std::memcpy(bytes.data(), header.data(), header.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    put16(&bytes[kWaveFileHeaderBytes + 2 * i], static_cast<std::uint16_t>(samples[i]));
  return files::writeWholeFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace platform::waveout
