// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/EventChannel.h"

#include "integration/speechd/Protocol.h"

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
  std::lock_guard lock(mu_);
  if (active_ != id || id == 0) return;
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
