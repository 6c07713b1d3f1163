// SPDX-License-Identifier: GPL-3.0-or-later
// Thread message dispatch over the GLib main context of the creating thread. Qt's event
// dispatcher on Linux is GLib's, so a Qt program's processEvents() and exec() dispatch these
// sources exactly as a Windows message loop would; a client with no loop of its own iterates the
// context (dispatchPending, runFor).
//
// A thread's context is its thread-default context when one is pushed (Qt pushes one for every
// thread but the main one); the process's global default context on the main thread; and on
// any other thread a context of its own, made on first use and pushed as that thread's default
// for the rest of its life. So a timer made on a worker thread never fires on the main thread
// just because the main thread iterates the global default context.
//
// Everything here belongs to the thread that created it, except MessageTarget::post, which any
// thread may call: the message is handed over to the target's thread and dispatched there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::loop {

// A periodic callback on the creating thread's context (SetTimer without a window). It first
// fires one period after construction and only while that thread dispatches. Destruction stops
// it (KillTimer).
class ThreadTimer {
 public:
  ThreadTimer(std::chrono::milliseconds period, std::function<void()> callback);
  ~ThreadTimer();
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;
  std::uint32_t id() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class MessageTarget;
namespace detail {
struct TargetState;
}

// A copyable handle that posts to a MessageTarget from any thread. It may outlive the target:
// posting after the target is destroyed drops the message. This is what another thread keeps
// (a device writer thread, say) instead of a pointer to the target itself.
class MessagePoster {
 public:
  MessagePoster() = default;  // posts nowhere
  void post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const;
  explicit operator bool() const { return static_cast<bool>(state_); }

 private:
  friend class MessageTarget;
  std::shared_ptr<detail::TargetState> state_;
};

// A window procedure: (target, message, wParam, lParam) -> result.
using WindowProc =
    std::function<std::intptr_t(MessageTarget&, std::uint32_t, std::uintptr_t, std::intptr_t)>;

// A hidden message-only window bound to the creating thread's context.
class MessageTarget {
 public:
  MessageTarget();   // its procedure initially returns 0 for every message
  ~MessageTarget();  // messages still in flight are dropped
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  // PostMessage: queue the message for dispatch on the target's thread, in posting order.
  // Safe from any thread, also while or after the target is destroyed (then it is dropped).
  void post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // A handle for posting to this target that stays safe to use after the target is gone.
  MessagePoster poster() const;

  // SetWindowLong(GWL_WNDPROC): installs a procedure and returns the previous one.
  WindowProc setWindowProc(WindowProc proc);
  // CallWindowProc: calls a (previous) procedure with the same arguments.
  std::intptr_t callWindowProc(const WindowProc& proc, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
  // SendMessage: calls the current procedure at once (owner thread only).
  std::intptr_t send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  std::shared_ptr<detail::TargetState> state_;
};

// The thread that made it, for objects that must be used on one thread only.
class OwnerThread {
 public:
  OwnerThread();  // the calling thread and its context
  ~OwnerThread();
  OwnerThread(const OwnerThread&) = delete;
  OwnerThread& operator=(const OwnerThread&) = delete;

  bool isCurrent() const;
  // Runs task on the owner thread the next time it dispatches; from any thread. A task handed
  // over while the owner is the calling thread runs at once.
  void invoke(std::function<void()> task) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Dispatches everything ready on the calling thread's context without blocking; returns
// whether anything was dispatched.
bool dispatchPending();
// Dispatches on the calling thread's context, blocking between events (no busy wait), until
// the duration has passed or until(), checked after every dispatched event, returns true.
void runFor(std::chrono::milliseconds duration, const std::function<bool()>& until = {});

}  // namespace platform::loop
