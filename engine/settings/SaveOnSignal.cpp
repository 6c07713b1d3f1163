// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings/SaveOnSignal.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace mluvix {

namespace {

constexpr int kSignals[2] = {SIGTERM, SIGHUP};

// The handler's state is the process's, as the handlers are; it touches only atomics and
// async-signal-safe calls.
std::atomic<int> gWakeFd{-1};
std::atomic<int> gPending{0};                // the signal waiting for the engine's thread
std::atomic<std::int64_t> gLastDispatch{0};  // CLOCK_MONOTONIC, nanoseconds

std::int64_t nowNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // Widened to 64 bits before multiplying: 3 s and 5 ns give 3000000005.
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Called from onSignal, the raised signal is blocked until that handler returns, and only then
// ends the process.
void endBy(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void onSignal(int signal) {
  const int fd = gWakeFd.load();
  // The beat renews gLastDispatch every 500 ms, so more than 2 s without one means about four
  // beats were missed.
  const bool stale =
      nowNs() - gLastDispatch.load() >
      std::chrono::duration_cast<std::chrono::nanoseconds>(SaveOnSignal::kStale).count();
  int none = 0;
  // The exchange succeeds only while gPending is 0, so either signal arriving while one waits ends
  // the process, SIGHUP after SIGTERM included.
  if (fd < 0 || stale || !gPending.compare_exchange_strong(none, signal)) {
    endBy(signal);  // nobody to save, or asked twice: the default action, at once
    return;
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
}

bool hasDefaultAction(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == SIG_DFL;
}

}  // namespace

void SaveOnSignal::Start(std::function<void()> save) {
  Stop();
  // Without a pipe no handler is installed and the signals keep their action. Non-blocking, so the
  // write in the handler cannot hang.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  save_ = std::move(save);
  GMainContext* context = g_main_context_ref_thread_default();
  wake_ = g_unix_fd_source_new(pipe_[0], G_IO_IN);
  g_source_set_callback(wake_, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&OnWake)),
                        this, nullptr);
  g_source_attach(wake_, context);
  beat_ = g_timeout_source_new(500);
  g_source_set_callback(beat_, &SaveOnSignal::OnBeat, this, nullptr);
  g_source_attach(beat_, context);
  g_main_context_unref(context);
  // Set before the handlers go in: a signal ahead of the first beat would otherwise be judged
  // stale.
  gLastDispatch = nowNs();
  gPending = 0;
  gWakeFd = pipe_[1];
  for (int i = 0; i < 2; ++i) {
    // An ignored signal is not at its default either, so a SIGHUP ignored under nohup stays
    // ignored.
    handling_[i] = hasDefaultAction(kSignals[i]) || handling_[i];
    if (!handling_[i]) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kSignals[i], &action, nullptr);
  }
}

void SaveOnSignal::Stop() {
  // Handlers go before the pipe is closed, so none writes to a closed descriptor.
  for (int i = 0; i < 2; ++i) {
    if (handling_[i]) ::signal(kSignals[i], SIG_DFL);
    handling_[i] = false;
  }
  // A later Start of another object may have put its own pipe here; that one stays.
  if (gWakeFd.load() == pipe_[1]) gWakeFd = -1;
  for (GSource** source : {&wake_, &beat_}) {
    if (!*source) continue;
    g_source_destroy(*source);
    g_source_unref(*source);
    *source = nullptr;
  }
  for (int& fd : pipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

gboolean SaveOnSignal::OnBeat(gpointer) {
  gLastDispatch = nowNs();
  return G_SOURCE_CONTINUE;
}

gboolean SaveOnSignal::OnWake(gint, GIOCondition, gpointer self) {
  auto* me = static_cast<SaveOnSignal*>(self);
  const int signal = gPending.load();
  // An exception must neither unwind through GLib's C frames nor keep the process from ending.
  try {
    if (me->save_) me->save_();
  } catch (...) {
  }
  me->Stop();
  endBy(signal);  // the process ends as the sender meant
  return G_SOURCE_REMOVE;
}

}  // namespace mluvix
