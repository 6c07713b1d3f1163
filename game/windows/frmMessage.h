// SPDX-License-Identifier: GPL-3.0-or-later
// frmMessage: a message of the game (what is wrong with a word list) in the game's own look:
// large light-yellow letters on black, wrapped, over an OK button. It speaks its text as it
// opens and closes with Enter, Escape, Space or the button. Shown modally.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace hadanka {

class PictureBox;

class frmMessage : public QDialog {
  Q_OBJECT
 public:
  frmMessage(QWidget* owner, const QString& text);

  static const QString kHelp;  // what F1 says

  QLabel* lbText = nullptr;
  PictureBox* picOK = nullptr;
  QLabel* lbOK = nullptr;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Every key answers: Enter, space and Escape close the window, the arrows and the other
  // navigation keys read the message again, F1 says what the keys do, any other key plays
  // the "nothing to do" sound. False for a held key's repeats, which are not new presses.
  bool KeyPressed(QKeyEvent* e);
  bool spoken_ = false;
};

}  // namespace hadanka
