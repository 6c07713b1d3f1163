// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

std::string why(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

// A link is followed to its final target, so that the link itself survives the rename.
// A dangling link names the file it would point to.
std::string finalTarget(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    fs::path next = fs::read_symlink(p, ec);
    if (ec) break;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p.string();
}

// ".NAME.PID-N.tmp" beside the target: the same folder, hence the same file system, so the
// rename is atomic; the leading dot keeps it out of a plain listing while it is written.
std::string tempNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const fs::path p(target);
  const std::string name = "." + p.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + ".tmp";
  return (p.parent_path() / name).string();
}

// The rename itself made durable (best effort: some file systems refuse to sync a folder).
void syncFolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool writeAllAt(int fd, const char* p, std::size_t bytes, off_t at, bool positioned) {
  while (bytes > 0) {
    const ssize_t n = positioned ? ::pwrite(fd, p, bytes, at) : ::write(fd, p, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    at += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      seekable_(other.seekable_),
      failed_(other.failed_),
      initialSize_(other.initialSize_),
      path_(std::move(other.path_)),
      tempPath_(std::move(other.tempPath_)),
      error_(std::move(other.error_)),
      errorNumber_(other.errorNumber_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    seekable_ = other.seekable_;
    failed_ = other.failed_;
    initialSize_ = other.initialSize_;
    path_ = std::move(other.path_);
    tempPath_ = std::move(other.tempPath_);
    error_ = std::move(other.error_);
    errorNumber_ = other.errorNumber_;
  }
  return *this;
}

OutputFile OutputFile::create(const std::string& path) {
  OutputFile f;
  if (path.empty()) {
    f.error_ = "no file name given";
    return f;
  }
  f.path_ = finalTarget(path);
  struct stat st {};
  const bool exists = ::stat(f.path_.c_str(), &st) == 0;
  if (!exists && errno == ELOOP) {
    // A loop of links (or one too long to follow) names no file: it is refused rather than
    // replaced by a regular file.
    f.errorNumber_ = errno;
    f.error_ = why(path);
    return f;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    f.errorNumber_ = EISDIR;
    f.error_ = refusal(path);
    return f;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a fifo: written into as it is, never replaced.
    f.fd_ = ::open(f.path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (f.fd_ < 0) {
      f.errorNumber_ = errno;
      f.error_ = why(path);
      return f;
    }
    f.seekable_ = ::lseek(f.fd_, 0, SEEK_CUR) >= 0 && S_ISBLK(st.st_mode);
    return f;
  }
  for (int attempt = 0; attempt < 100 && f.fd_ < 0; ++attempt) {
    f.tempPath_ = tempNameBeside(f.path_);
    // 0666 under the process's umask, as a plain open would create it.
    f.fd_ = ::open(f.tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd_ < 0 && errno != EEXIST) break;
  }
  if (f.fd_ < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // A file the user may write in a folder they may not: nothing can be put beside it, so it
    // is written in place (the one case where a failed write can leave it half written).
    f.tempPath_.clear();
    f.fd_ = ::open(f.path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (f.fd_ >= 0) {
      f.seekable_ = true;
      return f;
    }
  }
  if (f.fd_ < 0) {
    f.errorNumber_ = errno;
    f.error_ = why(path);
    f.tempPath_.clear();
    return f;
  }
  if (exists) {
    // The replacement keeps the old file's permissions (and owner, where allowed).
    (void)::fchmod(f.fd_, st.st_mode & 07777);
    if (::geteuid() == 0) (void)::fchown(f.fd_, st.st_uid, st.st_gid);
  }
  f.seekable_ = true;
  return f;
}

OutputFile OutputFile::extend(const std::string& path) {
  struct stat st {};
  const std::string target = finalTarget(path);
  if (path.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return create(path);
  OutputFile f;
  f.path_ = target;
  f.fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (f.fd_ < 0) {
    f.errorNumber_ = errno;
    f.error_ = why(path);
    return f;
  }
  f.seekable_ = true;
  f.initialSize_ = static_cast<long long>(st.st_size);
  return f;
}

bool OutputFile::append(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!writeAllAt(fd_, bytes.data(), bytes.size(), 0, false)) {
    failed_ = true;
    errorNumber_ = errno;
    error_ = why(path_);
    return false;
  }
  return true;
}

bool OutputFile::writeAt(std::string_view bytes, long long offset) {
  if (fd_ < 0 || !seekable_) return false;
  if (!writeAllAt(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset), true)) {
    failed_ = true;
    errorNumber_ = errno;
    error_ = why(path_);
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "no file open";
    return false;
  }
  if (failed_) {
    abandon();
    return false;
  }
  if (inPlace()) {
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    if (!closed) {
      errorNumber_ = errno;
      error_ = why(path_);
    }
    return closed;
  }
  // The bytes reach the disk before the name does, so that a crash after the rename never
  // leaves a file that was complete only in memory; fsync reports a write error that the
  // writes themselves did not (delayed allocation on a full disk).
  if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0 ||
      ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    errorNumber_ = errno;
    error_ = why(path_);
    abandon();
    return false;
  }
  tempPath_.clear();
  syncFolderOf(path_);
  return true;
}

bool OutputFile::publish() {
  if (fd_ < 0 || failed_) return false;
  if (inPlace()) return true;
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    errorNumber_ = errno;
    error_ = why(path_);
    return false;
  }
  tempPath_.clear();
  return true;
}

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  // Only the writer's own temporary file is removed.
  if (!tempPath_.empty()) ::unlink(std::exchange(tempPath_, {}).c_str());
}

std::string refusal(const std::string& path) {
  if (path.empty()) return "no file name given";
  struct stat st {};
  if (::stat(finalTarget(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return path + " is a folder, not a file";
  return {};
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* error,
                    int* errorNumber) {
  OutputFile f = OutputFile::create(path);
  const bool ok = f.open() && f.append(bytes) && f.commit();
  if (!ok && error) *error = f.error();
  if (!ok && errorNumber) *errorNumber = f.errorNumber();
  return ok;
}

}  // namespace platform::files
