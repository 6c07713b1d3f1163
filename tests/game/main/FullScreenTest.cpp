// SPDX-License-Identifier: GPL-3.0-or-later
// The game at 1920 × 1080: every secondary window as large as the game's own letters, all of
// help's lines in view, a 26-letter word clear of the marker and the buttons. The pictures are
// kept in the build folder (screenshots/fullscreen-*.png) for a person to look at.
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "game/windows/frmHelp.h"
#include "game/windows/frmMessage.h"
#include "game/windows/frmSet.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::GameHarness;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void Keep(QWidget& w, const QString& name) {
  const QString folder = QStringLiteral(MLUVIX_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  QVERIFY(w.grab().save(folder + QStringLiteral("/fullscreen-") + name + QStringLiteral(".png")));
}

// A window over the game is as large, relative to its own size, as the game is to its own.
void ExpectScaled(QWidget& window, const Form1& game, double points, const QFont& font,
                  const QString& name) {
  QVERIFY2(font.pointSizeF() >= points * 2, qPrintable(name));
  QVERIFY2(window.width() <= game.width() && window.height() <= game.height(), qPrintable(name));
  QVERIFY2(window.width() > game.width() / 3, qPrintable(name));
}

}  // namespace

class FullScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void secondaryWindowsScaleWithTheGame() {
    GameHarness h;
    Form1 form;
    form.resize(kWidth, kHeight);
    form.show();
    QTRY_VERIFY(form.Scale() > 2.4);
    Keep(form, QStringLiteral("game"));

    hadanka::frmFile chooser(&form);
    chooser.show();
    ExpectScaled(chooser, form, 18, chooser.List1->font(), QStringLiteral("chooser"));
    Keep(chooser, QStringLiteral("chooser"));

    hadanka::frmSet time(&form);
    time.show();
    ExpectScaled(time, form, 36, time.lbMin->font(), QStringLiteral("time"));
    Keep(time, QStringLiteral("time"));

    hadanka::frmMessage message(&form,
                                QStringLiteral("V seznamu ovoce je na řádku 3 poškozený text."));
    message.show();
    ExpectScaled(message, form, 24, message.lbText->font(), QStringLiteral("message"));
    QVERIFY(message.lbText->geometry().bottom() < message.picOK->geometry().top());
    Keep(message, QStringLiteral("message"));

    auto* help = new hadanka::frmHelp(&form);
    help->setAttribute(Qt::WA_DeleteOnClose, false);
    help->show();
    ExpectScaled(*help, form, 15.75, help->Text1->font(), QStringLiteral("help"));
    // All its lines are in view: nothing to scroll.
    QCOMPARE(help->Text1->verticalScrollBar()->maximum(), 0);
    Keep(*help, QStringLiteral("help"));
    delete help;
  }

  // Help shows all its lines at the window's own size too.
  void helpShowsEveryLine() {
    GameHarness h;
    hadanka::frmHelp help(nullptr);
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    QCOMPARE(help.Text1->verticalScrollBar()->maximum(), 0);
  }

  // A 26-letter word: the second row is below the marker and above the buttons, at the
  // window's own size and in full screen.
  void longWordKeepsClearOfTheButtons() {
    for (const QSize size : {QSize(), QSize(kWidth, kHeight)}) {
      GameHarness h;
      Form1 form;
      if (size.isValid()) form.resize(size);
      form.show();
      QApplication::processEvents();
      form.ShowWordCells(QStringLiteral("Abeceda"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
      for (int i = 0; i < Form1::kCells; ++i) form.FillCell(i);
      form.round.markerVisible = true;
      form.MoveCursor(13);
      QApplication::processEvents();
      const QRect marker = form.Picture1->geometry();
      for (int i = Form1::kFirstRowCells; i < Form1::kCells; ++i) {
        const QRect cell = form.picCell[i]->geometry();
        QVERIFY(!cell.intersects(marker));
        for (QWidget* button :
             {form.pictOpen, form.pictNextWord, form.pictNextLetter, form.pictHelp})
          QVERIFY2(cell.bottom() < button->geometry().top(), qPrintable(QString::number(i)));
      }
      for (QWidget* button : {form.pictOpen, form.pictNextWord, form.pictNextLetter, form.pictHelp})
        QVERIFY(form.rect().contains(button->geometry()));
      if (size.isValid()) Keep(form, QStringLiteral("long-word"));
    }
  }
};

QTEST_MAIN(FullScreenTest)
#include "FullScreenTest.moc"
