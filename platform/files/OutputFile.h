// SPDX-License-Identifier: GPL-3.0-or-later
// Output files written safely. Every writer of a file a user names (WAV files, voices) goes
// through here, so that a path is treated the same way everywhere:
//  - absent or a regular file: the bytes go to a temporary file beside it, which is renamed over
//    the path when complete; a reader never sees half a file, and a failed write leaves the old
//    file as it was. A symbolic link is followed: its target is replaced, the link stays.
//  - an existing device, fifo or socket (/dev/null, a pipe to a player): written into as it is.
//    A writable file in a folder the user may not write is written in place instead.
//  - a folder: refused with a clear error.
// Nothing a user owns is ever removed; only the writer's own temporary file is, on failure.
#pragma once

#include <string>
#include <string_view>

namespace platform::files {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a file never committed is abandoned: the old contents stay
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens path for writing from its start. On failure the result is not open() and error()
  // says why in one line ("PATH is a folder", "cannot write PATH: Permission denied").
  static OutputFile create(const std::string& path);
  // Opens a file this process wrote earlier to add to it in place (no temporary file: its
  // contents are the writer's own); an absent path is created as by create().
  static OutputFile extend(const std::string& path);

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Whether the bytes go straight into the existing file (no rename at the end): a device or
  // fifo, or a writable file in a folder the user may not write.
  bool inPlace() const { return tempPath_.empty(); }
  // Whether writes at an offset work (false for a fifo or a terminal).
  bool seekable() const { return seekable_; }
  const std::string& error() const { return error_; }
  // The system's error number behind error() (0 when the failure was not the system's), for a
  // caller that words the reason in its own language.
  int errorNumber() const { return errorNumber_; }

  // Size of the file when it was opened (0 unless extended).
  long long initialSize() const { return initialSize_; }
  // Writes bytes at the current end (sequentially); false on a write error.
  bool append(std::string_view bytes);
  // Writes bytes at an offset; on an output that cannot seek it does nothing and returns false.
  bool writeAt(std::string_view bytes, long long offset);

  // Finishes the file: flushes and renames the temporary file over the path (or just closes
  // a device). False, with error() set, when that fails; the old contents then stay.
  bool commit();
  // Renames the temporary file over the path now and goes on writing into it there, for a
  // file that must be readable while it grows (a capture file that is valid at any time once
  // its header is written). Afterwards the file is written in place; commit() closes it.
  bool publish();

 private:
  void abandon();

  int fd_ = -1;
  bool seekable_ = false;
  bool failed_ = false;
  long long initialSize_ = 0;
  std::string path_;      // the final path (a link's target)
  std::string tempPath_;  // empty when writing in place
  std::string error_;
  int errorNumber_ = 0;
};

// Why path cannot be written as an output file ("PATH is a folder, not a file"), or empty when
// it may be: a check that a writer can make before it starts its work.
std::string refusal(const std::string& path);

// The whole file at once through OutputFile; on failure error says why and errorNumber holds
// the system's error number (0 when there is none).
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                    int* errorNumber = nullptr);

}  // namespace platform::files
