// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/WindowKeys.h"

#include <QString>

#include "game/speech/Module1.h"

namespace hadanka {

// Hands one fixed sound name to PlaySound, so every caller answers alike.
void NothingToDoInWindow() {
  PlaySound(QStringLiteral("nothing"), false);
}

}  // namespace hadanka
