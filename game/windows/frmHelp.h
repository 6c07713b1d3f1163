// SPDX-License-Identifier: GPL-3.0-or-later
// frmHelp: the game's short help in one large text box, read to the pupil line by line:
// each time the caret moves up or down, the line it moved to is spoken. Escape closes it.
// Shown without being modal; made afresh each time it is opened.
#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QPlainTextEdit;

namespace hadanka {

class frmHelp : public QWidget {
  Q_OBJECT
 public:
  explicit frmHelp(QWidget* owner);

  // The sixteen lines, each ending in CR LF.
  static QString HelpText();

  QPlainTextEdit* Text1 = nullptr;

  void Form_Load();
  void Form_Activate();
  void Text1_KeyUp(int keyCode);

  // The whole text with CR LF line breaks as the single-byte text box holds it; empty for
  // an empty box, and empty with a beep beyond 64,000 characters.
  QString WindowText() const;
  // The line that holds the caret, without its line break; a wrapped line is the part shown
  // on the caret's row.
  QString CurrentLineText() const;
  // Marks the caret's line, the one spoken, in swapped colours.
  void HighlightCaretLine();

  static const QString kHelp;  // what F1 says

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void FitLines(const QWidget* owner);
  // A key pressed in the text box; true when it is consumed here.
  bool KeyPressed(QKeyEvent* k);
};

}  // namespace hadanka
