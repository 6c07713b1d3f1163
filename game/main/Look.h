// SPDX-License-Identifier: GPL-3.0-or-later
// The look every window of the game shares: geometry in twips, the bold Arial of its texts and
// the light-yellow colour of its letters.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "game/main/Pictures.h"

namespace hadanka {

inline const QColor kLetterColour(255, 255, 192);
// Letters the game revealed (a hint, the word after a wrong letter): light blue, which stands
// apart from the typed letters' yellow and still contrasts on black (about 14:1).
inline const QColor kRevealedColour(128, 224, 255);

inline QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// "Arial" resolves through fontconfig (Liberation Sans has the same metrics).
inline QFont BoldArial(double points) {
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  f.setPointSizeF(points);
  return f;
}

}  // namespace hadanka
