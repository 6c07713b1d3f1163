// SPDX-License-Identifier: GPL-3.0-or-later
// Settings saved when the process is told to end: a logout sends SIGTERM (and SIGHUP to a
// terminal's programs), which would otherwise end the process before the engine's shutdown
// writes the user's settings. While started, each of the two signals whose disposition was the
// default (the host has no handler of its own) runs `save` on the engine's thread, the next time
// its GLib context is dispatched, and then ends the process by that same signal, exactly as
// it would have ended without the engine. A host that handles the signals itself is left alone.
//
// A host that has not dispatched the engine's context for kStale (it never does, or it is stuck)
// cannot save: the signal then ends the process at once, as it always did; so does the same
// signal a second time while the first waits.
#pragma once

#include <chrono>
#include <functional>

#include <glib.h>

namespace mluvix {

class SaveOnSignal {
 public:
  static constexpr std::chrono::seconds kStale{2};

  SaveOnSignal() = default;
  SaveOnSignal(const SaveOnSignal&) = delete;
  SaveOnSignal& operator=(const SaveOnSignal&) = delete;
  ~SaveOnSignal() { Stop(); }

  // Watches the signals on the calling thread's default GLib context. One engine at a time
  // watches them (the handlers are the process's); a later Start takes them over.
  void Start(std::function<void()> save);
  // Gives the signals back to their default action.
  void Stop();

 private:
  static gboolean OnWake(gint fd, GIOCondition, gpointer self);
  static gboolean OnBeat(gpointer self);
  std::function<void()> save_;
  GSource* wake_ = nullptr;  // the signal handler's pipe
  GSource* beat_ = nullptr;  // marks the context as dispatched, twice a second
  int pipe_[2] = {-1, -1};
  bool handling_[2] = {false, false};  // SIGTERM, SIGHUP
};

}  // namespace mluvix
