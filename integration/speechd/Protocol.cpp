// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/Protocol.h"

namespace mluvix::speechd {

namespace {

// Cuts the server's byte stream into commands and wraps sound into 705 events. Bytes gather in
// line_ until an LF, when lineDone either hands a command on at once or, for a kind that takes a
// block, announces it and collects lines in pending_ until the closing dot. The handlers run
// inside feed, on the caller's thread. The audio functions keep no state and share only these two
// constants.
constexpr char kEscape = 0x7d;
constexpr char kInvert = 0x20;

}  // namespace

bool takesBlock(CommandKind kind) {
  switch (kind) {
    case CommandKind::Set:
    case CommandKind::Audio:
    case CommandKind::LogLevel:
    case CommandKind::Speak:
    case CommandKind::Char:
    case CommandKind::Key:
    case CommandKind::SoundIcon:
      return true;
    default:
      return false;
  }
}

CommandKind commandKindOf(std::string_view line) {
  struct Name {
    std::string_view text;
    CommandKind kind;
  };
  static constexpr Name kNames[] = {
      {"INIT", CommandKind::Init},
      {"QUIT", CommandKind::Quit},
      {"LIST VOICES", CommandKind::ListVoices},
      {"SET", CommandKind::Set},
      {"AUDIO", CommandKind::Audio},
      {"LOGLEVEL", CommandKind::LogLevel},
      {"SPEAK", CommandKind::Speak},
      {"CHAR", CommandKind::Char},
      {"KEY", CommandKind::Key},
      {"SOUND_ICON", CommandKind::SoundIcon},
      {"STOP", CommandKind::Stop},
      {"PAUSE", CommandKind::Pause},
  };
  // Some servers end the command line with CR LF; a trailing CR is not part of the command.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  for (const Name& n : kNames)
    if (line == n.text) return n.kind;
  // The table needs an exact match, but DEBUG carries its arguments on the same line, so only its
  // prefix is compared.
  if (line.starts_with("DEBUG")) return CommandKind::Debug;
  return CommandKind::Unknown;
}

void CommandReader::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, lf);
    if (!lineCut_) {
      // Cannot wrap below zero: both appends keep line_ within kMaxLineBytes.
      const std::size_t room = kMaxLineBytes - line_.size();
      if (piece.size() > room) {
        line_.append(piece.substr(0, room));
        lineCut_ = true;
      } else {
        line_.append(piece);
      }
    }
    // The unfinished line stays in line_ for the next call: "STO" and then "P\n" still give STOP.
    if (lf == std::string_view::npos) return;
    bytes.remove_prefix(lf + 1);
    lineDone();
    line_.clear();
    lineCut_ = false;
  }
}

void CommandReader::lineDone() {
  if (inBlock_) {
    // Tested before the leading dot is removed, so a line ".." is kept as the text "." and does
    // not close the block.
    if (line_ == "." || line_ == ".\r") {
      inBlock_ = false;
      Command done = std::move(pending_);
      pending_ = Command{};
      if (handler_.command) handler_.command(done);
      return;
    }
    std::string_view text = line_;
    if (text.starts_with('.')) text.remove_prefix(1);
    // The extra byte counts the LF, so empty lines use up the limit too.
    if (blockBytes_ + text.size() + 1 > kMaxBlockBytes) {
      pending_.truncated = true;
      return;
    }
    blockBytes_ += text.size() + 1;
    pending_.body.emplace_back(text);
    return;
  }
  Command c;
  c.kind = commandKindOf(line_);
  c.line = line_;
  if (takesBlock(c.kind)) {
    inBlock_ = true;
    blockBytes_ = 0;
    pending_ = std::move(c);
    if (handler_.blockStarts) handler_.blockStarts(pending_.kind);
    return;
  }
  if (handler_.command) handler_.command(c);
}

std::string audioEvent(const char* data, std::size_t bytes, std::uint32_t sampleRate) {
  std::string out;
  out.reserve(bytes + bytes / 64 + 128);
  out += "705-bits=16\n705-num_channels=1\n705-sample_rate=";
  out += std::to_string(sampleRate);
  out += "\n705-num_samples=";
  out += std::to_string(bytes / 2);
  out += "\n705-big_endian=0\n705-AUDIO";
  // Appended as a single char, because a NUL inside the literal above would end it there.
  out += '\0';
  for (std::size_t i = 0; i < bytes; ++i) {
    const char b = data[i];
    // LF (0x0A) becomes 0x7D 0x2A, and 0x7D becomes 0x7D 0x5D.
    if (b == '\n' || b == kEscape) {
      out += kEscape;
      out += static_cast<char>(b ^ kInvert);
    } else {
      out += b;
    }
  }
  out += "\n705 AUDIO\n";
  return out;
}

std::string unescapeAudio(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // An escape byte with nothing after it is copied as it stands.
    if (escaped[i] == kEscape && i + 1 < escaped.size())
      out += static_cast<char>(escaped[++i] ^ kInvert);
    else
      out += escaped[i];
  }
  return out;
}

}  // namespace mluvix::speechd
