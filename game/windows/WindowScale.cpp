// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/WindowScale.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "game/main/Form1.h"

namespace hadanka {
namespace {
// Derives one factor from the owner's scale and size, then multiplies a built window's geometry
// and fonts by it; a second call would enlarge them again.
constexpr double kFitShare = 0.95;
}

double SecondaryScale(const QWidget* owner, int width, int height) {
  const auto* game = qobject_cast<const Form1*>(owner);
  if (!game || width <= 0 || height <= 0) return 1;
  const double fit =
      std::min(kFitShare * game->width() / width, kFitShare * game->height() / height);
  // A 300 by 600 window over a 1000 by 800 game at scale 2 gets min(2, 1.27) = 1.27; the floor of
  // 1 wins even over the fit.
  return std::max(1.0, std::min(game->Scale(), fit));
}

void ScaleToOwner(QWidget* window, const QWidget* owner) {
  const double s = SecondaryScale(owner, window->width(), window->height());
  if (s == 1) return;
  const auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
  // Children first take their scaled geometry from their factor-1 one; fonts only where one
  // was set (the others follow their parent's).
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Geometry is relative to the parent, so nested controls are scaled once each.
    if (w->isWindow()) continue;
    const QRect r = w->geometry();
    w->setGeometry(px(r.x()), px(r.y()), px(r.width()), px(r.height()));
  }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->testAttribute(Qt::WA_SetFont)) continue;
    QFont f = w->font();
    // A font set in pixels reports -1 here and keeps its size.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * s);
    w->setFont(f);
  }
  window->setFixedSize(px(window->width()), px(window->height()));
}

}  // namespace hadanka
