// SPDX-License-Identifier: GPL-3.0-or-later
// What every secondary window does with a key it has no use for: the game's short "nothing to
// do" sound, as in the main window, so that no key goes unanswered. Shift, Ctrl, Alt and the
// other modifiers alone only modify the next key and stay silent.
#pragma once

#include <Qt>

namespace hadanka {

inline bool IsModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Caron:
    case Qt::Key_Dead_Abovering:
    case Qt::Key_Dead_Diaeresis:
    case Qt::Key_Dead_Circumflex:
      return true;
    default:
      return false;
  }
}

// Plays "nothing" without waiting.
void NothingToDoInWindow();

}  // namespace hadanka
