// SPDX-License-Identifier: GPL-3.0-or-later
// Standard output of the module, shared by three threads: the reader answers the server's
// commands, the engine's thread reports marks and the end of a message, and the sound device's
// writer thread hands over audio. One lock keeps every reply and event whole and in order, and
// keeps the state of the message being spoken, so that nothing of a stopped message reaches
// the server after its stop event.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace mluvix::speechd {

enum class Ending { End, Stop, Pause };

class EventChannel {
 public:
  // A stop or pause is reported no sooner than this after its message was taken (see finish).
  static constexpr std::chrono::milliseconds kEarliestStop{20};

  // write(bytes) puts all of them out (the module passes a writer to its standard output).
  explicit EventChannel(std::function<void(std::string_view)> write);

  // A reply to a command, one or more whole lines.
  void reply(std::string_view lines);

  // Takes a new message: replies "200 OK SPEAKING" and returns its id (never 0), or returns 0
  // when a message is still being spoken (the reply is then left to the caller).
  std::uint64_t accept();

  // The message being spoken, 0 when none. A stop makes its remaining audio silent at once.
  std::uint64_t silenceCurrent();

  // Sound of the message being spoken; the first piece is preceded by the begin event. Dropped
  // when no message is spoken or its stop has been asked for.
  void audio(const char* data, std::size_t bytes, std::uint32_t sampleRate);

  // An index mark reached in message id (ignored for another message).
  void mark(std::uint64_t id, std::string_view name);

  // The last event of message id: end, stop or pause (begin first when it was never sent).
  // Afterwards no message is spoken. Ignored for a message that has already ended. A stop or
  // pause waits until kEarliestStop after the message was taken.
  void finish(std::uint64_t id, Ending ending);

  // Whether message id is still being spoken.
  bool speaking(std::uint64_t id);

 private:
  void beginLocked();

  std::function<void(std::string_view)> write_;
  std::mutex mu_;
  std::uint64_t nextId_ = 1;
  std::uint64_t active_ = 0;
  std::chrono::steady_clock::time_point acceptedAt_{};
  bool begun_ = false;
  bool silenced_ = false;
};

}  // namespace mluvix::speechd
