// SPDX-License-Identifier: GPL-3.0-or-later
// frmSet: the game time in minutes and seconds, set with the arrow keys and by ear. Left and
// Right choose the field, Up and Down change it by one within 00-59 (no wrap-around), Enter
// writes "00:MM:SS" into gameTimeSetting, Escape leaves it as it was. Keys act on release.
// Shown modally by the main window; the new time applies from the next list opened.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace hadanka {

class PictureBox;

class frmSet : public QDialog {
  Q_OBJECT
 public:
  explicit frmSet(QWidget* owner);

  // The field selection: true while the minutes are selected. It belongs to the game's run,
  // not to one opening of the window: it starts with the seconds and a later opening starts
  // with the field last selected.
  static bool minutesSelected;

  QLabel* lbMin = nullptr;
  QLabel* Label1 = nullptr;  // ":"
  QLabel* lbSec = nullptr;
  PictureBox* picOK = nullptr;
  QLabel* lbOK = nullptr;

  // Up (38) or Down (40) on the number shown by mControl, Page Up and Page Down by ten, Home
  // and End to 00 and 59; it is then spoken.
  void SetValue(QLabel* mControl, int KeyCode);

  void Form_Load();
  void Form_Activate();
  void Form_KeyUp(int keyCode);
  void lbMin_MouseUp(Qt::MouseButton button) { NumberMouseUp(lbMin, button); }
  void lbSec_MouseUp(Qt::MouseButton button) { NumberMouseUp(lbSec, button); }
  void picOK_Click();
  void picOK_GotFocus();

  // What confirming speaks: the game time in words ("Čas hry 5 minut a 1 sekunda", or that a
  // game has no limit), with a note that it applies from the next list while a game runs.
  static QString ConfirmationText(const QString& setting, bool gameRunning);
  // The selected field as spoken when it is chosen: "5 minut", "1 sekunda".
  QString SelectedFieldText() const;
  static const QString kHelp;  // what F1 says

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void Build();
  void NumberMouseUp(QLabel* label, Qt::MouseButton button);
  // Handles a key release seen by the window or one of its controls; true when consumed.
  bool KeyReleased(QKeyEvent* e);
  // The selected field stands out: the OK button's blue behind its digits.
  void ShowSelection();
  // The caption and "OK" of the opening are spoken as one text, caption first, whichever of
  // the window's activation and the button's focus comes first: spoken apart, the second
  // would cut the first off.
  void SayOpening(bool caption, bool ok);
  bool pendingCaption_ = false, pendingOk_ = false;
};

}  // namespace hadanka
