// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/frmMessage.h"

#include <QKeyEvent>
#include <QLabel>

#include "game/main/Accessibility.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/WindowKeys.h"
#include "game/windows/WindowScale.h"

namespace hadanka {
namespace {
// The window is as wide as the game's own; the text takes what height it needs, in pixels.
constexpr int kWidth = 720, kMargin = 24, kButtonHeight = 49;
constexpr double kTextPoints = 24;
}  // namespace

const QString frmMessage::kHelp =
    QStringLiteral("Zpráva. Šipky ji přečtou znovu, Enter, mezerník nebo Escape ji zavřou.");

frmMessage::frmMessage(QWidget* owner, const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  InstallAccessibility();
  setWindowTitle(QStringLiteral("Hadanka"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  lbText = new QLabel(text, this);
  lbText->setFont(BoldArial(kTextPoints));
  lbText->setWordWrap(true);
  lbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette tp = lbText->palette();
  tp.setColor(QPalette::WindowText, kLetterColour);
  lbText->setPalette(tp);
  const int textWidth = kWidth - 2 * kMargin;
  const int textHeight = lbText->heightForWidth(textWidth);
  lbText->setGeometry(kMargin, kMargin, textWidth, textHeight);

  picOK = new PictureBox(Picture::Ok, this);
  picOK->setGeometry(0, textHeight + 2 * kMargin, kWidth, kButtonHeight);
  picOK->setFocusPolicy(Qt::StrongFocus);
  picOK->setAccessibleName(QStringLiteral("OK"));
  picOK->installEventFilter(this);
  lbOK = new QLabel(QStringLiteral("OK"), picOK);
  lbOK->setGeometry(0, 0, kWidth, kButtonHeight);
  lbOK->setFont(BoldArial(21.75));
  lbOK->setAlignment(Qt::AlignCenter);
  lbOK->setPalette(tp);
  lbOK->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(picOK, &PictureBox::clicked, this, &QDialog::accept);

  setAccessibleDescription(text);
  setFixedSize(kWidth, textHeight + 2 * kMargin + kButtonHeight);
  ScaleToOwner(this, owner);
  if (owner) move(owner->frameGeometry().center() - rect().center());
  picOK->setFocus();
}

bool frmMessage::KeyPressed(QKeyEvent* e) {
  // Acts on a new press only: the release of the Enter that chose the list, or a key held
  // down, must not close the message before it has been heard.
  if (e->isAutoRepeat()) return false;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
      accept();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
      SpeakText(lbText->text());  // read again, also to a screen reader's user who asks
      return true;
    case Qt::Key_F1:
      SpeakText(kHelp);
      return true;
    default:
      if (!IsModifierKey(e->key())) NothingToDoInWindow();
      return true;
  }
}

bool frmMessage::event(QEvent* e) {
  if (e->type() == QEvent::Show && !spoken_) {
    spoken_ = true;
    // A screen reader reads the window's text itself.
    if (!screenReaderActive) SpeakText(lbText->text());
  }
  if (e->type() == QEvent::KeyPress) {
    KeyPressed(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QDialog::event(e);
}

bool frmMessage::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    KeyPressed(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace hadanka
