// SPDX-License-Identifier: GPL-3.0-or-later
// A watchdog for a periodic callback that only runs while its thread dispatches (the engine's
// tick). The owner arms it when work is queued and feeds it each time the callback runs; when
// an armed watchdog is not fed within its limit, onStall runs once, on the watchdog's own
// thread, and never again for this watchdog. arm() and feed() cost an atomic load; each also
// takes a mutex once per wait (arm() to start it, feed() to end it).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::loop {

class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::function<void()> onStall);
  ~Watchdog();  // stops the watchdog's thread (waits for an onStall that is running)
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Work is waiting for the callback: it must run within the limit from now (an armed
  // watchdog keeps its earlier deadline).
  void arm();
  // The callback ran: the wait is over.
  void feed();
  bool fired() const { return fired_; }

 private:
  void watch();

  const std::chrono::milliseconds limit_;
  const std::function<void()> onStall_;
  std::atomic<bool> armed_{false};  // written under mutex_
  std::atomic<bool> fired_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;                             // under mutex_
  std::chrono::steady_clock::time_point deadline_{};  // under mutex_
  std::thread thread_;
};

}  // namespace platform::loop
