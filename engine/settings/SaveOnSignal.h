// Settings saved when the process is told to end: a logout sends SIGTERM (and SIGHUP to a
// terminal's programs), which would otherwise end the process before the engine's shutdown
// writes the user's settings. While started, each of the two signals whose disposition was the
// default (the host has no handler of its own) runs `save` on the engine's thread, the next time
// its GLib context is dispatched, and then ends the process by that same signal, exactly as
// it would have ended without the engine. A host that handles the signals itself is left alone.
#pragma once

#include <functional>

#include <glib.h>

namespace mluvix {

class SaveOnSignal {
 public:
  SaveOnSignal() = default;
  SaveOnSignal(const SaveOnSignal&) = delete;
  SaveOnSignal& operator=(const SaveOnSignal&) = delete;
  ~SaveOnSignal() { Stop(); }

  // Watches the signals on the calling thread's default GLib context.
  void Start(std::function<void()> save);
  // Gives the signals back to their default action.
  void Stop();

 private:
  static gboolean OnSignal(gpointer self);
  std::function<void()> save_;
  GSource* sources_[2] = {nullptr, nullptr};
  int signals_[2] = {0, 0};
  int pending_ = 0;  // the signal being handled
};

}  // namespace mluvix
