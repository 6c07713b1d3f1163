// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/EventChannel.h"

#include "integration/speechd/Protocol.h"

#include <thread>

namespace mluvix::speechd {

EventChannel::EventChannel(std::function<void(std::string_view)> write)
    : write_(std::move(write)) {}

void EventChannel::reply(std::string_view lines) {
  std::lock_guard lock(mu_);
  write_(lines);
}

std::uint64_t EventChannel::accept() {
  std::lock_guard lock(mu_);
  if (active_ != 0) return 0;
  active_ = nextId_++;
  acceptedAt_ = std::chrono::steady_clock::now();
  begun_ = false;
  silenced_ = false;
  write_("200 OK SPEAKING\n");
  return active_;
}

std::uint64_t EventChannel::silenceCurrent() {
  std::lock_guard lock(mu_);
  if (active_ != 0) silenced_ = true;
  return active_;
}

void EventChannel::beginLocked() {
  if (begun_) return;
  begun_ = true;
  write_("701 BEGIN\n");
}

void EventChannel::audio(const char* data, std::size_t bytes, std::uint32_t sampleRate) {
  if (bytes < 2) return;
  // Built before the lock is taken, so escaping a long buffer does not hold up replies. Samples
  // are 16 bits, so an odd last byte is dropped: 5 bytes become 4, two samples.
  const std::string event = audioEvent(data, bytes - bytes % 2, sampleRate);
  std::lock_guard lock(mu_);
  if (active_ == 0 || silenced_) return;
  beginLocked();
  write_(event);
}

void EventChannel::mark(std::uint64_t id, std::string_view name) {
  std::lock_guard lock(mu_);
  if (active_ != id || silenced_) return;
  beginLocked();
  std::string event = "700-";
  // A mark's name goes on one line: a control character in it would end the event early.
  for (char c : name) event += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  event += "\n700 INDEX MARK\n";
  write_(event);
}

void EventChannel::finish(std::uint64_t id, Ending ending) {
  std::unique_lock lock(mu_);
  if (active_ != id || id == 0) return;
  if (ending != Ending::End) {
    // speech-dispatcher (0.11) drops a stop that reaches it while its own stop thread is
    // still finishing the previous message's, and then waits for that message's end
    // forever: every later message is queued and none is spoken. The next message is sent
    // to us just after that thread reported the previous stop, so a stop reported no sooner
    // than kEarliestStop after the message was taken finds the thread waiting again. The
    // message is already silent; only its stop event waits (never the reader of commands).
    const auto due = acceptedAt_ + kEarliestStop;
    if (std::chrono::steady_clock::now() < due) {
      lock.unlock();
      std::this_thread::sleep_until(due);
      lock.lock();
      if (active_ != id) return;
    }
  }
  beginLocked();
  switch (ending) {
    case Ending::End:
      write_("702 END\n");
      break;
    case Ending::Stop:
      write_("703 STOP\n");
      break;
    case Ending::Pause:
      write_("704 PAUSE\n");
      break;
  }
  active_ = 0;
  silenced_ = false;
}

bool EventChannel::speaking(std::uint64_t id) {
  std::lock_guard lock(mu_);
  return id != 0 && active_ == id;
}

}  // namespace mluvix::speechd
