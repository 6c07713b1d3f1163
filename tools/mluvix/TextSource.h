// SPDX-License-Identifier: GPL-3.0-or-later
// The text of `mluvix say -f FILE` or `--stdin`, read in pieces as the engine's queue takes
// them, so the process stays flat whatever the length of the input: at most one read block
// and one piece are held beyond what the engine has not cut yet.
//
// The encoding is decided as for a whole user file (a byte order mark or valid UTF-8 is UTF-8,
// anything else Windows-1250), on the first read block that holds a byte beyond ASCII: a
// file shorter than a block is decoded exactly as if read whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace mluvix::tool {

class TextSource {
 public:
  static constexpr std::size_t kReadBytes = 64 * 1024;

  // Standard input.
  TextSource();
  // A text given whole (on the command line); totalBytes() counts its units.
  explicit TextSource(std::u16string text);
  // A regular file, a pipe or a terminal, opened without blocking; on failure error() says why.
  explicit TextSource(const std::string& path);
  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  const std::string& error() const { return error_; }
  // The next piece of at most maxUnits UTF-16 units, ending just after a blank where there is
  // one and never inside a surrogate pair; nullopt at the end of the input or on a read error
  // (error() then says why).
  std::optional<std::u16string> next(std::size_t maxUnits);
  // The input's size in bytes (0 when not known: a pipe) and the share of it read so far.
  long long totalBytes() const { return totalBytes_; }
  long long bytesRead() const { return bytesRead_; }
  // UTF-16 units per input byte so far (1 before anything is decoded).
  double unitsPerByte() const {
    return decodedBytes_ > 0 ? static_cast<double>(decodedUnits_) / decodedBytes_ : 1.0;
  }

 private:
  bool fill(std::size_t wantUnits);
  void decode(bool atEnd);

  int fd_ = -1;
  bool ownsFd_ = false;
  bool ended_ = false;
  std::optional<bool> utf8_;  // decided at the first byte beyond ASCII
  std::string bytes_;         // read and not yet decoded
  std::u16string text_;       // decoded and not yet handed out
  std::string name_;
  std::string error_;
  long long totalBytes_ = 0;
  long long bytesRead_ = 0;
  long long decodedBytes_ = 0;
  long long decodedUnits_ = 0;
};

}  // namespace mluvix::tool
