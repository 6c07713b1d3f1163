// SPDX-License-Identifier: GPL-3.0-or-later
// The game's message window: spoken when shown, every key answering, closed by Enter, space
// or Escape.
#include <QLabel>
#include <QtTest>

#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/frmMessage.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::frmMessage;
using hadanka::testing::GameHarness;

namespace {
// The window is given this same string that the rows expect, so the Up and Down rows check that
// the message is repeated unchanged, Czech letters included.
const QString kText = QStringLiteral("V seznamu ovoce je na řádku 3 poškozený text.");
}

class frmMessageTest : public QObject {
  Q_OBJECT

 private slots:
  // The column names are looked up at run time by the QFETCH and QTEST calls in keySweep, so a
  // name must be changed in both places together.
  void keySweep_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<bool>("closes");
    const QStringList nothing{"nothing"}, none;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << none << true;
    QTest::newRow("space") << int(Qt::Key_Space) << none << none << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << none << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << QStringList{kText} << none << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << QStringList{kText} << none << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << QStringList{frmMessage::kHelp} << none << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << nothing << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << nothing << false;
    QTest::newRow("F10") << int(Qt::Key_F10) << none << nothing << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << none << none << false;
  }
  void keySweep() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    GameHarness h;
    hadanka::CreateSpeechEngine();
    frmMessage box(nullptr, kText);
    box.show();
    QApplication::processEvents();
    QCOMPARE(h.said(), QStringList{kText});  // spoken when shown
    // Drops the opening speech. Otherwise the Enter row, which expects nothing said, would still
    // find the message in the list, and the Up row could not show that it was spoken again.
    h.clearSaid();
    QTest::keyClick(box.picOK, static_cast<Qt::Key>(key));
    QTEST(h.said(), "said");
    QTEST(h.sounds.names(), "sounds");
    QCOMPARE(!box.isVisible(), closes);
  }
};

// A Q_OBJECT class declared in a .cpp file needs its generated .moc included after it, or the test
// does not link.
QTEST_MAIN(frmMessageTest)
#include "frmMessageTest.moc"
