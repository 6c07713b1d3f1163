// SPDX-License-Identifier: GPL-3.0-or-later
// frmFile: the word-list chooser. It lists the word lists of the game's folder and then of
// the user's own folder by name, lower-cased and without ".txt", speaks the entry under the
// selection, and on confirmation leaves the full path of the chosen file in wordListPath
// (empty when the pupil cancels or confirms with nothing chosen). Made afresh and shown
// modally each time a list is opened.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

namespace hadanka {

class PictureBox;

// The word lists of one folder: ordinary, not hidden files whose name ends in ".txt" in any
// letter case, sorted by name without regard to case, as full paths.
QStringList WordListFiles(const QString& folder);

// The entry shown for a list file: its name lower-cased, the last four characters (".txt")
// dropped.
QString WordListEntryName(const QString& fileName);

class frmFile : public QDialog {
  Q_OBJECT
 public:
  // Lists the word lists of folders, in that order (by default WordListFolders()).
  explicit frmFile(QWidget* owner);
  frmFile(QWidget* owner, QStringList folders);

  QListWidget* List1 = nullptr;
  PictureBox* Picture1 = nullptr;  // the OK button
  QLabel* Label1 = nullptr;        // "OK" on the button
  QLineEdit* Text1 = nullptr;      // hidden: the name of the current choice
  QListWidget* File1 = nullptr;    // hidden: the real names of the listed files

  void Form_Load();
  void Form_Activate();
  void Form_KeyDown(int keyCode);
  void List1_Click();
  void List1_GotFocus();
  void Picture1_GotFocus();
  void FillFileList();
  void AcceptChoice();
  // F2: the teacher's check of the chosen list, spoken: clean, or how many problems and the
  // first of them.
  void CheckChoice();

  // The full path of the file behind each entry of List1, row by row.
  const QStringList& listedPaths() const { return paths_; }

  static const QString kHelp;  // what F1 says

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Build();
  // A key pressed in the window or one of its controls; true when it is consumed here.
  bool KeyPressed(QObject* watched, QKeyEvent* k);

  QStringList folders_;
  QStringList paths_;
  QString choicePath_;  // the file of the entry whose name Text1 holds
};

}  // namespace hadanka
