#include "engine/settings/SaveOnSignal.h"

#include <glib-unix.h>
#include <signal.h>

namespace mluvix {

namespace {

bool hasDefaultAction(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == SIG_DFL;
}

struct Watch {
  SaveOnSignal* owner;
  int signal;
};

}  // namespace

void SaveOnSignal::Start(std::function<void()> save) {
  Stop();
  save_ = std::move(save);
  GMainContext* context = g_main_context_ref_thread_default();
  const int wanted[2] = {SIGTERM, SIGHUP};
  for (int i = 0; i < 2; ++i) {
    if (!hasDefaultAction(wanted[i])) continue;
    GSource* source = g_unix_signal_source_new(wanted[i]);
    // The callback learns which signal came from the watch it is given.
    auto* watch = new Watch{this, wanted[i]};
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* w = static_cast<Watch*>(data);
          w->owner->pending_ = w->signal;
          return OnSignal(w->owner);
        },
        watch, [](gpointer data) { delete static_cast<Watch*>(data); });
    g_source_attach(source, context);
    sources_[i] = source;
    signals_[i] = wanted[i];
  }
  g_main_context_unref(context);
}

void SaveOnSignal::Stop() {
  for (int i = 0; i < 2; ++i) {
    if (!sources_[i]) continue;
    // Destroying the last source of a signal gives it back to its default action.
    g_source_destroy(sources_[i]);
    g_source_unref(sources_[i]);
    sources_[i] = nullptr;
    ::signal(signals_[i], SIG_DFL);
  }
}

gboolean SaveOnSignal::OnSignal(gpointer self) {
  auto* me = static_cast<SaveOnSignal*>(self);
  const int signal = me->pending_;
  try {
    if (me->save_) me->save_();
  } catch (...) {
  }
  me->Stop();
  ::raise(signal);  // the default action: the process ends as the sender meant
  return G_SOURCE_REMOVE;
}

}  // namespace mluvix
