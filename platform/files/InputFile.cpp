// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/InputFile.h"

#include "platform/files/CzechReason.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::files {

namespace {

// "4 MB", "600 KB" or "512 bytes": limits are round numbers, so the largest unit that divides
// the limit reads best.
std::string sizeText(std::size_t bytes, const char* bytesWord) {
  // 4194304 gives "4 MB", 1572864 gives "1536 KB" because it is no whole number of MB, and 1500
  // stays in bytes.
  constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KB";
  return std::to_string(bytes) + " " + bytesWord;
}

// bytes stays empty, so a refusal never carries part of a file. An err of 0 means the system
// reported no error, and errnoText is then empty too.
InputFile refused(InputProblem problem, int err = 0) {
  InputFile f;
  f.problem = problem;
  if (err != 0) f.errnoText = std::strerror(err);
  f.errorNumber = err;
  return f;
}

}  // namespace

InputFile readInputFile(const std::string& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // ENOENT also covers a link whose target is gone. It becomes a kind of its own, with errorNumber
  // 0.
  if (fd < 0)
    return refused(errno == ENOENT ? InputProblem::Missing : InputProblem::Unreadable,
                   errno == ENOENT ? 0 : errno);
  struct stat st {};
  // The open descriptor is examined, not the path, so the file checked is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return refused(InputProblem::Unreadable, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refused(InputProblem::NotRegular);
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return refused(InputProblem::TooLarge);
  }
  InputFile f;
  // The size is only a starting guess; the loop below reads until end of file.
  f.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // A file that grows while it is read is read up to the limit and one byte more, which tells
  // that it is too large; one that shrinks ends where it ends.
  for (;;) {
    // With 10 bytes and a limit of 100, the first read fills the buffer, it grows to 101, and the
    // next read returns 0 and ends the loop.
    if (got == f.bytes.size()) {
      if (got > maxBytes) break;
      f.bytes.resize(std::min(maxBytes + 1, got + 65536));
    }
    const ssize_t n = ::read(fd, f.bytes.data() + got, f.bytes.size() - got);
    if (n < 0) {
      // A signal arrived before any data was read, so the read is simply repeated.
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return refused(InputProblem::Unreadable, err);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) return refused(InputProblem::TooLarge);
  // Cuts off the unused tail left by the last growth.
  f.bytes.resize(got);
  return f;
}

// Pass the same maxBytes as to readInputFile, because the InputFile does not keep the limit.
std::string describeInEnglish(const std::string& path, const InputFile& file,
                              std::size_t maxBytes) {
  switch (file.problem) {
    case InputProblem::None:
      return {};
    case InputProblem::Missing:
      return path + " does not exist";
    case InputProblem::NotRegular:
      return path + " is not a regular file";
    case InputProblem::TooLarge:
      return path + " is larger than " + sizeText(maxBytes, "bytes");
    case InputProblem::Unreadable:
      return "cannot read " + path + ": " + file.errnoText;
  }
  // Reached only for a value outside the enumeration; without a default label, compilers can warn
  // about a kind not handled.
  return {};
}

std::string describeInCzech(const std::string& path, const InputFile& file, std::size_t maxBytes) {
  switch (file.problem) {
    case InputProblem::None:
      return {};
    case InputProblem::Missing:
      return "soubor " + path + " neexistuje";
    case InputProblem::NotRegular:
      return path + " není obyčejný soubor";
    case InputProblem::TooLarge:
      return path + " je větší než " + sizeText(maxBytes, "bajtů");
    case InputProblem::Unreadable:
      // Uses the number, because errnoText holds the strerror wording.
      return path + " nelze přečíst: " + czechReason(file.errorNumber);
  }
  return {};
}

}  // namespace platform::files
