// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/waveout/WaveFileWriter.h"

#include <cstring>
#include <string_view>

namespace platform::waveout {

namespace {

// A header rewritten at most this often while the file grows (a reader of an output written
// in place, a fifo excepted, then finds it valid with at most this much sound left uncounted).
constexpr auto kHeaderEvery = std::chrono::seconds(1);

std::string_view bytesOf(const void* data, std::size_t size) {
  return {static_cast<const char*>(data), size};
}

}  // namespace

WaveFileWriter::~WaveFileWriter() {
  abandon();
}

bool WaveFileWriter::open(const std::string& path, const WaveFormat& format,
                          std::uint64_t maxDataBytes) {
  abandon();
  error_.clear();
  path_ = path;
  format_ = format;
  maxDataBytes_ = maxDataBytes;
  dataBytes_ = 0;
  filled_ = 0;
  file_ = files::OutputFile::create(path);
  if (!file_.open()) return fail(file_.error());
  block_.resize(kBlockBytes);
  const auto h = waveFileHeader(format_, 0);
  if (!file_.append(bytesOf(h.data(), h.size()))) return fail(file_.error());
  headerTime_ = std::chrono::steady_clock::now();
  return true;
}

bool WaveFileWriter::write(const char* bytes, std::size_t count) {
  if (!file_.open()) return false;
  // A stream into a fifo or device has no sizes to keep (its header says none): no limit.
  if (file_.seekable() && count > maxDataBytes_ - dataBytes_)
    return fail("cannot write " + path_ +
                ": the sound passes the 4 GiB a WAV file can hold (about 27 hours at 22,050 Hz); "
                "split the text");
  dataBytes_ += count;
  while (count > 0) {
    const std::size_t n = std::min(count, block_.size() - filled_);
    std::memcpy(block_.data() + filled_, bytes, n);
    filled_ += n;
    bytes += n;
    count -= n;
    if (filled_ == block_.size() && !flush()) return false;
  }
  return true;
}

bool WaveFileWriter::flush() {
  if (filled_ > 0 && !file_.append(bytesOf(block_.data(), filled_))) return fail(file_.error());
  filled_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (file_.seekable() && now - headerTime_ >= kHeaderEvery) {
    const auto h = waveFileHeader(format_, static_cast<std::uint32_t>(dataBytes_));
    if (!file_.writeAt(bytesOf(h.data(), h.size()), 0)) return fail(file_.error());
    headerTime_ = now;
  }
  return true;
}

bool WaveFileWriter::finish() {
  if (!file_.open()) {
    if (error_.empty()) error_ = "no file open";
    return false;
  }
  headerTime_ = {};  // the final header is written whatever the time
  if (!flush()) return false;
  if (!file_.commit()) return fail(file_.error());
  block_ = {};
  return true;
}

void WaveFileWriter::abandon() {
  file_ = files::OutputFile();  // never committed: its temporary file goes
  block_ = {};
  filled_ = 0;
}

bool WaveFileWriter::fail(std::string why) {
  error_ = std::move(why);
  abandon();
  return false;
}

}  // namespace platform::waveout
