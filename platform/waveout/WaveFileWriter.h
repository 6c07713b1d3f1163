// SPDX-License-Identifier: GPL-3.0-or-later
// A WAV file written as one whole: the samples go in large blocks to a temporary file beside
// the path (files::OutputFile), and only finish() renames it over the path, once every byte
// and the final header are written and synced. Until then the old file at the path is
// untouched, whatever stops the process; a write error (a full disk, a size limit, an I/O
// error) ends the file with its reason and leaves nothing in the path's place.
//
// The canonical 44-byte header holds 32-bit sizes: a file whose data would pass
// kMaxWaveDataBytes is refused with a message before that point, never cut short. A fifo or
// device (a pipe to a player) is written into as a stream, with no sizes and no limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/OutputFile.h"
#include "platform/waveout/WaveOut.h"

namespace platform::waveout {

// The most data bytes a canonical WAV header can count (its RIFF size field is 36 more).
inline constexpr std::uint64_t kMaxWaveDataBytes = 0xFFFFFFFFull - 36;

class WaveFileWriter {
 public:
  // Bytes gathered before a write: large enough that writing costs next to nothing, small
  // enough to keep the process's memory flat.
  static constexpr std::size_t kBlockBytes = 256 * 1024;

  WaveFileWriter() = default;
  ~WaveFileWriter();  // a file never finished is abandoned
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  // Starts the file; false with error() set when path cannot be written. maxDataBytes: the
  // limit, lower only in tests.
  bool open(const std::string& path, const WaveFormat& format,
            std::uint64_t maxDataBytes = kMaxWaveDataBytes);
  bool isOpen() const { return file_.open(); }
  // Appends bytes of samples in the file's format. False once any write failed or the limit
  // would be passed: the file is then abandoned and error() says why.
  bool write(const char* bytes, std::size_t count);
  // Writes what is gathered and the final header, syncs and renames over the path.
  bool finish();
  // Drops the temporary file: the old file stays.
  void abandon();

  const std::string& error() const { return error_; }
  std::uint64_t dataBytes() const { return dataBytes_; }

 private:
  bool flush();
  bool fail(std::string why);

  files::OutputFile file_;
  WaveFormat format_;
  std::string path_;
  std::string error_;
  std::vector<char> block_;
  std::size_t filled_ = 0;
  std::uint64_t dataBytes_ = 0;  // written to the file or gathered in block_
  std::uint64_t maxDataBytes_ = kMaxWaveDataBytes;
  std::chrono::steady_clock::time_point headerTime_{};
};

}  // namespace platform::waveout
