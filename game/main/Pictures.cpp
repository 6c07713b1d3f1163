// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/main/Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace hadanka {
namespace {

// The same light yellow as kLetterColour in Look.h; that header includes Pictures.h, so the value
// is repeated here, and both must change together for letters and frames to match.
const QColor kYellow(255, 255, 192);
const QColor kNavy(0, 0, 128);
const QColor kDeepNavy(0, 0, 80);
const QColor kButtonBlue(0, 0, 176);

// QPainter centres a stroke on its outline, so the outline is drawn half a border inside r. With a
// border of 3, each side moves in by 1.5 and the stroke ends exactly at the edge of r.
void Frame(QPainter& p, const QRectF& r, const QColor& fill, qreal border, qreal radius) {
  p.setPen(QPen(kYellow, border));
  p.setBrush(fill);
  const qreal inset = border / 2;
  p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// The square area in the middle of a button where its symbol goes.
QRectF SymbolBox(const QRectF& r) {
  // Only the height counts: a button 50 high gets a box of 36 by 36. The folder is drawn 1.6 times
  // as wide as that box, so a button must be clearly wider than it is high.
  const qreal side = r.height() * 0.72;
  return QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
}

void DrawFolder(QPainter& p, const QRectF& b) {
  QPainterPath path;
  const qreal w = b.width() * 1.6, h = b.height() * 1.0;
  const qreal x = b.center().x() - w / 2, y = b.center().y() - h / 2;
  path.moveTo(x, y + h * 0.12);
  path.lineTo(x + w * 0.38, y + h * 0.12);
  path.lineTo(x + w * 0.46, y + h * 0.28);
  path.lineTo(x + w, y + h * 0.28);
  path.lineTo(x + w, y + h);
  path.lineTo(x, y + h);
  path.closeSubpath();
  p.setPen(QPen(kDeepNavy, 2));
  p.setBrush(kYellow);
  p.drawPath(path);
  p.setPen(QPen(kDeepNavy, 3));
  // The default square caps add 1.5 pixels at each end, so the inset of 2 keeps the line within
  // the folder's sides.
  p.drawLine(QPointF(x + 2, y + h * 0.42), QPointF(x + w - 2, y + h * 0.42));
}

void DrawArrow(QPainter& p, const QRectF& b) {
  const qreal w = b.width() * 1.5, h = b.height() * 0.8;
  const qreal x = b.center().x() - w / 2, y = b.center().y() - h / 2;
  QPainterPath path;
  path.moveTo(x, y + h * 0.32);
  path.lineTo(x + w * 0.58, y + h * 0.32);
  path.lineTo(x + w * 0.58, y);
  path.lineTo(x + w, y + h / 2);
  path.lineTo(x + w * 0.58, y + h);
  path.lineTo(x + w * 0.58, y + h * 0.68);
  path.lineTo(x, y + h * 0.68);
  path.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kYellow);
  p.drawPath(path);
}

void DrawGlyph(QPainter& p, const QRectF& b, const QString& text, qreal scale) {
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  // A size in pixels ties the letter to its box: a height of 36 at scale 0.8 gives 28. The minimum
  // of 8 keeps a tiny box from asking for size 0, which Qt rejects.
  f.setPixelSize(qMax(8, static_cast<int>(b.height() * scale)));
  p.setFont(f);
  p.setPen(kYellow);
  p.drawText(b, Qt::AlignCenter, text);
}

void DrawLetterHint(QPainter& p, const QRectF& b) {
  // A letter in a small cell with a plus beside it: "one more letter".
  const QRectF cell(b.center().x() - b.width() * 0.75, b.top(), b.width() * 0.95, b.height());
  p.setPen(QPen(kYellow, 3));
  p.setBrush(kDeepNavy);
  p.drawRoundedRect(cell, 4, 4);
  DrawGlyph(p, cell, QStringLiteral("A"), 0.8);
  // The plus starts 0.35 s to the right of the cell. For a box of 36, s is 18 and the gap 6.3.
  const qreal s = b.height() * 0.5, cx = cell.right() + s * 0.85, cy = b.center().y();
  // DrawGlyph has replaced the pen, so it is set again here; flat caps keep both strokes exactly s
  // long.
  p.setPen(QPen(kYellow, s * 0.28, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(cx - s / 2, cy), QPointF(cx + s / 2, cy));
  p.drawLine(QPointF(cx, cy - s / 2), QPointF(cx, cy + s / 2));
}

void DrawHelp(QPainter& p, const QRectF& b) {
  p.setPen(QPen(kYellow, 3));
  p.setBrush(kDeepNavy);
  p.drawEllipse(b);
  DrawGlyph(p, b, QStringLiteral("?"), 0.8);
}

}  // namespace

// Pictures that are not buttons are finished in the first switch; the button pictures leave it to
// share one blue frame before their symbols. A new picture needs a case there, or it would be
// framed as a button.
void DrawPicture(QPainter& p, Picture picture, const QRect& rect) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect);
  switch (picture) {
    case Picture::None:
      return;
    case Picture::Panel:
      Frame(p, r, kDeepNavy, 2, 6);
      return;
    case Picture::Cell:
      Frame(p, r, kNavy, 3, 8);
      return;
    case Picture::Marker: {
      // An upward triangle pointing at the cell above it.
      QPainterPath path;
      path.moveTo(r.center().x(), r.top() + 1);
      path.lineTo(r.right() - 1, r.bottom() - 1);
      path.lineTo(r.left() + 1, r.bottom() - 1);
      path.closeSubpath();
      p.setPen(QPen(QColor(255, 200, 0), 2));
      p.setBrush(kYellow);
      p.drawPath(path);
      return;
    }
    case Picture::Open:
    case Picture::NextWord:
    case Picture::NextLetter:
    case Picture::Help:
    case Picture::Ok:
      break;
  }
  Frame(p, r, kButtonBlue, 3, 10);
  const QRectF b = SymbolBox(r);
  switch (picture) {
    case Picture::Open:
      DrawFolder(p, b);
      break;
    case Picture::NextWord:
      DrawArrow(p, b);
      break;
    case Picture::NextLetter:
      DrawLetterHint(p, b);
      break;
    case Picture::Help:
      DrawHelp(p, b);
      break;
    // Ok ends here with its frame alone.
    default:
      break;
  }
}

PictureBox::PictureBox(Picture picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);
}

// These must stay the same pictures that break out of DrawPicture's first switch.
bool PictureBox::isButton() const {
  return picture_ == Picture::Open || picture_ == Picture::NextWord ||
         picture_ == Picture::NextLetter || picture_ == Picture::Help || picture_ == Picture::Ok;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawPicture(p, picture_, rect());
}

// Qt sends the release to the widget that was pressed, even when the pointer has left it, so
// dragging off the box before letting go cancels the click.
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

}  // namespace hadanka
