// SPDX-License-Identifier: GPL-3.0-or-later
// The message-box hook. The handler is process-wide and may be replaced from any thread while
// another thread shows a message, so it is kept under a mutex; the call itself runs outside
// the lock, because a real message box waits for the user (and may run an event loop that
// shows another message).
#include "platform/dialog/Dialog.h"

#include <cstdio>
#include <mutex>

namespace platform::dialog {

namespace {

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

Handler& installed() {
  static Handler h;
  return h;
}

// Without a GUI host: one line on standard error, "<title>: <text>", or the text alone when
// there is no title. The message is written with a single call so that lines from two threads
// do not interleave.
void printToStderr(const std::string& title, const std::string& text, Icon) {
  const std::string line = (title.empty() ? text : title + ": " + text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

Handler setHandler(Handler handler) {
  std::lock_guard lock(handlerMutex());
  Handler previous = std::move(installed());
  installed() = std::move(handler);
  return previous;
}

bool hasHandler() {
  std::lock_guard lock(handlerMutex());
  return static_cast<bool>(installed());
}

void showMessage(const std::string& text, const std::string& title, Icon icon) {
  Handler handler;
  {
    std::lock_guard lock(handlerMutex());
    handler = installed();
  }
  if (handler) {
    handler(title, text, icon);
  } else {
    printToStderr(title, text, icon);
  }
}

}  // namespace platform::dialog
