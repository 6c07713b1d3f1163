// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes shown by the engine ("Load Error.", a device error). A process-wide hook:
// by default the text goes to standard error; a GUI host installs a handler that shows a
// real message box. The call returns when the box has been confirmed.
#pragma once

#include <functional>
#include <string>

namespace platform::dialog {

enum class Icon { None, Error, Warning, Information };

// title and text are UTF-8.
using Handler = std::function<void(const std::string& title, const std::string& text, Icon icon)>;

// Installs a handler and returns the previous one (an empty handler restores the default).
Handler setHandler(Handler handler);

// Whether a host installed a handler (otherwise messages go to standard error).
bool hasHandler();

// Shows a message box with an OK button.
void showMessage(const std::string& text, const std::string& title = "", Icon icon = Icon::None);

}  // namespace platform::dialog
