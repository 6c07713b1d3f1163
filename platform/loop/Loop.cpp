// SPDX-License-Identifier: GPL-3.0-or-later
// Thread message dispatch over GLib. Every source here is attached to the context of the thread
// that created its owner (threadContext), so it is dispatched only by that thread's loop.
#include "platform/loop/Loop.h"

#include <glib.h>

#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define MLUVIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MLUVIX_THREAD_SANITIZER 1
#endif
#endif
#ifdef MLUVIX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::loop {

namespace {

// Priority of timers and posted messages: the same band, so that neither starves the other and
// both run before idle work (Qt's own posted events use G_PRIORITY_DEFAULT too).
constexpr gint kPriority = G_PRIORITY_DEFAULT;

// GLib's own lock orders a source attached on one thread before its dispatch on another, but
// ThreadSanitizer cannot see that lock (GLib is not built with it). The callback data handed over
// that way is marked here, so that the sanitizer sees the order too; elsewhere these do nothing.
void handOver([[maybe_unused]] void* data) {
#ifdef MLUVIX_THREAD_SANITIZER
  __tsan_release(data);
#endif
}

void takeOver([[maybe_unused]] void* data) {
#ifdef MLUVIX_THREAD_SANITIZER
  __tsan_acquire(data);
#endif
}

bool isProcessMainThread() {
  return ::gettid() == ::getpid();
}

// A worker thread's own context, pushed as its thread default until the thread ends.
struct OwnContext {
  GMainContext* context = g_main_context_new();
  OwnContext() { g_main_context_push_thread_default(context); }
  ~OwnContext() {
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }
};

// The calling thread's context, with a reference the caller releases.
GMainContext* refThreadContext() {
  if (GMainContext* pushed = g_main_context_get_thread_default()) return g_main_context_ref(pushed);
  if (isProcessMainThread()) return g_main_context_ref(g_main_context_default());
  thread_local OwnContext own;
  return g_main_context_ref(own.context);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ThreadTimer

// Shared between the timer object and its GSource, so that a callback that destroys its own
// timer does not pull the callback out from under itself.
struct TimerCallback {
  std::function<void()> callback;
};

struct ThreadTimer::State {
  GMainContext* context = nullptr;
  GSource* source = nullptr;
  std::uint32_t id = 0;
};

namespace {

gboolean timerFired(gpointer data) {
  auto keep = *static_cast<std::shared_ptr<TimerCallback>*>(data);
  if (keep->callback) keep->callback();
  return G_SOURCE_CONTINUE;
}

void deleteTimerCallback(gpointer data) {
  delete static_cast<std::shared_ptr<TimerCallback>*>(data);
}

}  // namespace

ThreadTimer::ThreadTimer(std::chrono::milliseconds period, std::function<void()> callback)
    : state_(std::make_unique<State>()) {
  state_->context = refThreadContext();
  auto shared = new std::shared_ptr<TimerCallback>(
      std::make_shared<TimerCallback>(TimerCallback{std::move(callback)}));
  const auto ms = period.count() < 1 ? 1u : static_cast<guint>(period.count());
  state_->source = g_timeout_source_new(ms);
  g_source_set_priority(state_->source, kPriority);
  g_source_set_callback(state_->source, timerFired, shared, deleteTimerCallback);
  state_->id = g_source_attach(state_->source, state_->context);
}

ThreadTimer::~ThreadTimer() {
  g_source_destroy(state_->source);
  g_source_unref(state_->source);
  g_main_context_unref(state_->context);
}

std::uint32_t ThreadTimer::id() const {
  return state_->id;
}

// ---------------------------------------------------------------------------------------------
// MessageTarget

namespace detail {

struct Message {
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// Lives as long as the target or any message in flight to it. Only queue and alive are shared
// with posting threads (under mutex); proc and owner belong to the owner thread.
struct TargetState {
  GMainContext* context = nullptr;
  std::mutex mutex;
  std::deque<Message> queue;
  bool alive = true;

  MessageTarget* owner = nullptr;
  WindowProc proc;

  ~TargetState() { g_main_context_unref(context); }
};

}  // namespace detail

namespace {

using detail::TargetState;

// One idle source per posted message. Each takes the oldest queued message rather than "its
// own", so messages of one target are dispatched in posting order however the context orders
// the sources, and a procedure that runs a nested loop still sees later messages dispatched.
gboolean deliverOne(gpointer data) {
  takeOver(data);
  auto state = *static_cast<std::shared_ptr<TargetState>*>(data);
  detail::Message m{};
  {
    std::lock_guard lock(state->mutex);
    if (!state->alive || state->queue.empty()) return G_SOURCE_REMOVE;
    m = state->queue.front();
    state->queue.pop_front();
  }
  MessageTarget* owner = state->owner;
  WindowProc proc = state->proc;  // a copy: the procedure may replace itself while it runs
  if (owner && proc) proc(*owner, m.message, m.wParam, m.lParam);
  return G_SOURCE_REMOVE;
}

void deleteStateRef(gpointer data) {
  delete static_cast<std::shared_ptr<TargetState>*>(data);
}

void postTo(const std::shared_ptr<TargetState>& state, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam) {
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    if (!state->alive) return;
    state->queue.push_back({message, wParam, lParam});
  }
  // g_source_attach is thread-safe and wakes the context up if it is blocked in poll.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, kPriority);
  auto* data = new std::shared_ptr<TargetState>(state);
  g_source_set_callback(source, deliverOne, data, deleteStateRef);
  handOver(data);
  g_source_attach(source, state->context);
  g_source_unref(source);
}

}  // namespace

void MessagePoster::post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) const {
  postTo(state_, message, wParam, lParam);
}

MessageTarget::MessageTarget() : state_(std::make_shared<TargetState>()) {
  state_->context = refThreadContext();
  state_->owner = this;
}

MessageTarget::~MessageTarget() {
  {
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
    state_->queue.clear();
  }
  state_->owner = nullptr;
  state_->proc = nullptr;
}

void MessageTarget::post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  postTo(state_, message, wParam, lParam);
}

MessagePoster MessageTarget::poster() const {
  MessagePoster p;
  p.state_ = state_;
  return p;
}

WindowProc MessageTarget::setWindowProc(WindowProc proc) {
  return std::exchange(state_->proc, std::move(proc));
}

std::intptr_t MessageTarget::callWindowProc(const WindowProc& proc, std::uint32_t message,
                                            std::uintptr_t wParam, std::intptr_t lParam) {
  return proc ? proc(*this, message, wParam, lParam) : 0;
}

std::intptr_t MessageTarget::send(std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
  WindowProc proc = state_->proc;
  return callWindowProc(proc, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// OwnerThread

struct OwnerThread::State {
  std::thread::id id = std::this_thread::get_id();
  GMainContext* context = refThreadContext();
};

OwnerThread::OwnerThread() : state_(std::make_unique<State>()) {}

OwnerThread::~OwnerThread() {
  g_main_context_unref(state_->context);
}

bool OwnerThread::isCurrent() const {
  return std::this_thread::get_id() == state_->id;
}

void OwnerThread::invoke(std::function<void()> task) const {
  if (isCurrent()) {
    task();
    return;
  }
  // An idle source of its own rather than g_main_context_invoke_full, which runs the task on
  // the calling thread when the owner's context is the global default and nobody holds it.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, kPriority);
  auto* handed = new std::function<void()>(std::move(task));
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        takeOver(data);
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      handed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  handOver(handed);
  g_source_attach(source, state_->context);
  g_source_unref(source);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool dispatchPending() {
  GMainContext* context = refThreadContext();
  bool any = false;
  while (g_main_context_iteration(context, FALSE)) any = true;
  g_main_context_unref(context);
  return any;
}

void runFor(std::chrono::milliseconds duration, const std::function<bool()>& until) {
  if (until && until()) return;
  if (duration.count() <= 0) {
    dispatchPending();
    return;
  }
  GMainContext* context = refThreadContext();
  // A one-shot timeout wakes the blocking iteration at the deadline; between events the thread
  // sleeps in poll.
  bool expired = false;
  GSource* deadline = g_timeout_source_new(static_cast<guint>(duration.count()));
  g_source_set_priority(deadline, kPriority);
  g_source_set_callback(
      deadline,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(deadline, context);
  while (!expired) {
    g_main_context_iteration(context, TRUE);
    if (until && until()) break;
  }
  g_source_destroy(deadline);
  g_source_unref(deadline);
  g_main_context_unref(context);
}

}  // namespace platform::loop
