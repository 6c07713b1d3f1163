// SPDX-License-Identifier: GPL-3.0-or-later
// Why a file operation failed, in Czech, from its errno: the game's and the teacher's tools'
// messages are wholly Czech, and the system's own texts are English here (Debian installs no
// Czech translation of them by default).
#pragma once

#include <string>

namespace platform::files {

// UTF-8 text such as "na disku není místo"; an error without a Czech text here is
// "chyba systému číslo N".
std::string czechReason(int errorNumber);

}  // namespace platform::files
