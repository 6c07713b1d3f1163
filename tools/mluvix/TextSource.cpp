// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mluvix/TextSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text/Text.h"

namespace mluvix::tool {

namespace {

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The length of the longest prefix of bytes that ends on a whole UTF-8 sequence: a sequence
// cut by the end of a read block waits for the next block.
std::size_t wholeUtf8Prefix(const std::string& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace

TextSource::TextSource() : fd_(0), name_("standard input") {}

TextSource::TextSource(std::u16string text)
    : ended_(true), text_(std::move(text)), name_("the text") {
  totalBytes_ = bytesRead_ = static_cast<long long>(text_.size());
}

TextSource::TextSource(const std::string& path) : ownsFd_(true), name_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    error_ = "cannot read " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    // The text is read in pieces, so a pipe (`-f /dev/stdin`, `-f <(cmd)`) or a terminal is
    // as good as a file; a folder or a socket has no text to give.
    error_ = path + " is not a file, a pipe or a terminal";
  } else {
    if (S_ISREG(st.st_mode)) totalBytes_ = static_cast<long long>(st.st_size);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
}

TextSource::~TextSource() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void TextSource::decode(bool atEnd) {
  if (!utf8_) {
    // Plain ASCII reads the same in both encodings: the choice waits for the first other byte
    // (or the end), and is made on the read block that holds it.
    const bool high = std::any_of(bytes_.begin(), bytes_.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (bytes_.starts_with("\xEF\xBB\xBF")) {
      utf8_ = true;
      bytes_.erase(0, 3);
    } else if (high || atEnd) {
      const std::size_t whole = atEnd ? bytes_.size() : wholeUtf8Prefix(bytes_);
      utf8_ = platform::text::looksLikeUtf8(std::string_view(bytes_).substr(0, whole));
    } else if (bytes_.size() < 3 && !atEnd) {
      return;  // could still be the start of a byte order mark
    }
  }
  const bool utf8 = utf8_.value_or(false);
  const std::size_t whole = !utf8 || atEnd ? bytes_.size() : wholeUtf8Prefix(bytes_);
  const std::string_view part = std::string_view(bytes_).substr(0, whole);
  const std::size_t before = text_.size();
  text_ += utf8 ? platform::text::fromUtf8(part) : platform::text::fromCp1250(part);
  decodedBytes_ += static_cast<long long>(whole);
  decodedUnits_ += static_cast<long long>(text_.size() - before);
  bytes_.erase(0, whole);
}

bool TextSource::fill(std::size_t wantUnits) {
  char block[kReadBytes];
  while (!ended_ && text_.size() <= wantUnits) {
    const ssize_t n = ::read(fd_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = "cannot read " + name_ + ": " + std::strerror(errno);
      ended_ = true;
      return false;
    }
    if (n == 0) {
      ended_ = true;
      decode(true);
      break;
    }
    bytesRead_ += n;
    bytes_.append(block, static_cast<std::size_t>(n));
    decode(false);
  }
  return true;
}

std::optional<std::u16string> TextSource::next(std::size_t maxUnits) {
  if (!fill(maxUnits)) return std::nullopt;
  if (text_.empty()) return std::nullopt;
  std::size_t end = std::min(text_.size(), maxUnits);
  if (end < text_.size()) {
    std::size_t blank = end;
    while (blank > 0 && !isBlank(text_[blank - 1])) --blank;
    if (blank > 0) {
      end = blank;
    } else if (text_[end - 1] >= 0xD800 && text_[end - 1] <= 0xDBFF) {
      --end;  // never split a surrogate pair
    }
  }
  std::u16string piece = text_.substr(0, end);
  text_.erase(0, end);
  return piece;
}

}  // namespace mluvix::tool
