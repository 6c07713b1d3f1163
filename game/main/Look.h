// The look every window of the game shares: geometry in twips, the bold Arial of its texts and
// the light-yellow colour of its letters.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "game/main/Pictures.h"

namespace hadanka {

inline const QColor kLetterColour(255, 255, 192);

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
