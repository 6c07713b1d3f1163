// SPDX-License-Identifier: GPL-3.0-or-later
// The output-module protocol of speech-dispatcher as this module reads and writes it: the
// server's commands arrive on standard input as LF-ended lines, some followed by a block of
// lines closed by a line holding a single "."; replies and events go back on standard output.
// The reader takes raw bytes in pieces of any size, so a fuzz target can drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mluvix::speechd {

enum class CommandKind {
  Init,
  Quit,
  ListVoices,
  Set,        // block of name=value lines
  Audio,      // block of name=value lines
  LogLevel,   // block of name=value lines
  Speak,      // block: SSML text
  Char,       // block: one line, one character
  Key,        // block: one line, a key name
  SoundIcon,  // block: one line, an icon name
  Stop,
  Pause,
  Debug,  // "DEBUG ON file" or "DEBUG OFF"
  Unknown,
};

// Whether the command is followed by a block of lines.
bool takesBlock(CommandKind kind);

struct Command {
  CommandKind kind = CommandKind::Unknown;
  std::string line;               // the command line without its LF
  std::vector<std::string> body;  // the block's lines without LF, a leading "." unstuffed
  bool truncated = false;         // the block was longer than the reader keeps

  friend bool operator==(const Command&, const Command&) = default;
};

class CommandReader {
 public:
  // A block longer than this many bytes keeps only its first lines up to the limit: the text
  // of one message cannot exhaust the module's memory.
  static constexpr std::size_t kMaxBlockBytes = 4u << 20;
  // A line longer than this is cut there (the rest of it is dropped up to its LF).
  static constexpr std::size_t kMaxLineBytes = 1u << 20;

  struct Handler {
    // The command line of a command that takes a block has arrived; the block follows. The
    // server waits for the reply to this line ("202 OK RECEIVING MESSAGE").
    std::function<void(CommandKind)> blockStarts;
    // A whole command, with its block when it has one.
    std::function<void(const Command&)> command;
  };

  explicit CommandReader(Handler handler) : handler_(std::move(handler)) {}

  // Feeds the next bytes of the stream.
  void feed(std::string_view bytes);

 private:
  void lineDone();

  Handler handler_;
  std::string line_;
  bool lineCut_ = false;
  bool inBlock_ = false;
  std::size_t blockBytes_ = 0;
  Command pending_;
};

// Parses a command line (without its LF).
CommandKind commandKindOf(std::string_view line);

// The 705 event that hands the server one piece of 16-bit little-endian mono sound. The data is
// escaped so that it holds no LF: every LF and 0x7D byte is written as 0x7D followed by the
// byte with its bit 5 inverted.
std::string audioEvent(const char* data, std::size_t bytes, std::uint32_t sampleRate);

// The inverse of the data escaping of audioEvent, for tests and tools.
std::string unescapeAudio(std::string_view escaped);

}  // namespace mluvix::speechd
