// SPDX-License-Identifier: GPL-3.0-or-later
// hadanka-screenshots FOLDER: pictures of the game's windows for a person to look at: the
// main window at start-up, with a word of 5 and of 15 letters, with the longest word (26
// letters), with revealed letters, with a long question, filling a full-HD screen, a game in
// progress and at its end, the help window, the word-list chooser and the time window.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <cstdio>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/PlayScreenshots.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/ScreenReader.h"
#include "game/windows/WindowShots.h"
#include "game/windows/frmHelp.h"

namespace {

bool Save(QWidget* w, const QString& path) {
  QApplication::processEvents();
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

// Fills the first `filled` cells, so that the picture shows letters as well as empty cells.
void Fill(hadanka::Form1& f, int filled) {
  for (int i = 0; i < filled; ++i) f.FillCell(i);
}

// A word on show: its question in the panel, the first `typed` letters typed, the next
// `revealed` ones revealed by the game, the cursor at `cursor`.
void ShowWord(hadanka::Form1& f, const QString& question, const QString& word, int typed,
              int revealed, int cursor) {
  f.ShowWordCells(question, word);
  f.ShowQuestion(question);
  for (int i = 0; i < typed + revealed; ++i) {
    f.round.cellShown[i] = QString(f.cellLetters[i]);
    f.round.cellRevealed[i] = i >= typed;
  }
  f.ShowRound();
  f.MoveCursor(static_cast<qint16>(cursor));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: hadanka-screenshots FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  // Pictures only: no speech, no screen-reader query.
  hadanka::SetScreenReaderQuery([] { return false; });
  hadanka::SetEnglishVoiceFactory([] { return std::unique_ptr<hadanka::EnglishVoice>(); });

  bool ok = true;
  hadanka::Form1 form;
  form.showNormal();  // its own size, whatever the user's full-screen setting
  ok &= Save(&form, folder + "/hadanka-start.png");

  form.ShowWordCells(QStringLiteral("Domácí zvíře, které mňouká"), QStringLiteral("KOČKA"));
  form.lbPos->setText(QStringLiteral("1/10"));
  form.lbScore->setText(QStringLiteral(" 12"));
  form.lbTime->setText(QStringLiteral("01:15"));
  form.lbQuestion->setText(form.currentQuestion);
  form.round.markerVisible = true;
  form.Picture1->show();
  Fill(form, 3);
  form.MoveCursor(3);
  ok &= Save(&form, folder + "/hadanka-word5.png");

  form.ShowWordCells(QStringLiteral("Nejdelší slovo v české řeči"),
                     QStringLiteral("NEJNEOBHOSPODAŘ"));
  form.lbPos->setText(QStringLiteral("7/10"));
  form.lbQuestion->setText(form.currentQuestion);
  Fill(form, 15);
  form.strCell[9]->clear();  // one cell still to be typed, the cursor under it
  form.MoveCursor(9);
  ok &= Save(&form, folder + "/hadanka-word15.png");

  // The longest word a list may hold: two full rows.
  ShowWord(form, QStringLiteral("Celá abeceda bez háčků"),
           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 20, 0, 20);
  ok &= Save(&form, folder + "/hadanka-word26.png");

  // A wrong second letter: the first typed (yellow), the rest revealed (light blue).
  const QString cat = QStringLiteral("Domácí zvíře, které mňouká");
  ShowWord(form, cat, QStringLiteral("KOČKA"), 1, 4, 1);
  ok &= Save(&form, folder + "/hadanka-revealed.png");

  // A question too long for one line: smaller, wrapped when it must be.
  ShowWord(form,
           QStringLiteral("Roste na stromě, je červené nebo zelené a dá se z něj upéct štrúdl"),
           QStringLiteral("JABLKO"), 2, 0, 2);
  ok &= Save(&form, folder + "/hadanka-long-question.png");

  // Full screen on a full-HD screen: everything larger, the whole centred.
  ShowWord(form, cat, QStringLiteral("KOČKA"), 3, 1, 4);
  const QSize own = form.size();
  form.resize(1920, 1080);
  ok &= Save(&form, folder + "/hadanka-fullscreen.png");
  form.resize(own);

  ok &= hadanka::SavePlayPictures(form, folder, Save);
  ok &= hadanka::SaveWindowPictures(form, QStringLiteral(HADANKA_EXAMPLE_LISTS), folder, Save);

  form.pictHelp_Click();
  if (auto* help = form.helpWindow()) ok &= Save(help, folder + "/hadanka-help.png");
  return ok ? 0 : 1;
}
