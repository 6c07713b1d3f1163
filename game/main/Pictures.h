// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the game's panels, letter cells, cursor marker and buttons, drawn in code:
// large, high-contrast shapes in light yellow on navy, without fine detail, so that a partly
// sighted child can tell them apart.
#pragma once

#include <QWidget>

class QPainter;

namespace hadanka {

// Twips (1/1440 inch) to pixels at 96 dpi: 15 twips to a pixel. Qt scales pixels on screens
// of other densities.
constexpr int Px(int twips) {
  return (twips >= 0 ? twips + 7 : twips - 7) / 15;
}

enum class Picture { None, Panel, Cell, Marker, Open, NextWord, NextLetter, Help, Ok };

void DrawPicture(QPainter& p, Picture picture, const QRect& rect);

// A picture box: a panel or button that shows one picture and reports clicks.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  PictureBox(Picture picture, QWidget* parent);
  Picture picture() const { return picture_; }
  // Buttons are exposed to assistive technology as push buttons named by their tooltip.
  bool isButton() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  Picture picture_;
};

}  // namespace hadanka
