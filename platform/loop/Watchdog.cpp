// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/loop/Watchdog.h"

#include <utility>

namespace platform::loop {

// thread_ is the last member declared, so the mutex, the condition variable and the flags exist
// before watch() starts using them.
Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onStall)
    : limit_(limit), onStall_(std::move(onStall)), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that watch() cannot miss the notification between testing its
    // predicate and going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Watchdog::arm() {
  if (fired_ || armed_.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard lock(mutex_);
    // The test above ran without the lock, so another caller may have armed it since; its earlier
    // deadline stands.
    if (armed_) return;
    deadline_ = std::chrono::steady_clock::now() + limit_;
    armed_ = true;
  }
  wake_.notify_all();
}

void Watchdog::feed() {
  if (!armed_.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }
  wake_.notify_all();
}

void Watchdog::watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || armed_; });
    if (stopping_) return;
    // Fed in time: the wait is over, and the next arm starts a new one.
    if (wake_.wait_until(lock, deadline_, [&] { return stopping_ || !armed_; })) {
      // Destruction during an armed wait ends the thread without calling onStall_.
      if (stopping_) return;
      continue;
    }
    fired_ = true;
    armed_ = false;
    // Released first, so that onStall_ does not run with the mutex held and block a concurrent
    // arm() or feed().
    lock.unlock();
    onStall_();
    return;
  }
}

}  // namespace platform::loop
