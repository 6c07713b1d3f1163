// SPDX-License-Identifier: GPL-3.0-or-later
// The time setting window: what it shows of gameTimeSetting, Up, Down, Left, Right, Enter and
// Escape on release, the mouse on the numbers, what it speaks, the field selection kept from
// one opening to the next, and the window shown by the game.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/frmSet.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::frmSet;
using hadanka::testing::GameHarness;

namespace {

// One opening of the window: the game time before it, the window shown and active, what it
// said on opening kept apart.
struct SetWindow {
  SetWindow(GameHarness& h, const QString& setting) {
    hadanka::CreateSpeechEngine();
    hadanka::gameTimeSetting = setting;
    window = std::make_unique<frmSet>(nullptr);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("time window not active");
    QApplication::processEvents();
    opening = h.said();
    h.clearSaid();
  }
  // Keys as the pupil types them: each pressed and released, sent to the focused control.
  void keys(const QString& sequence) {
    for (const QChar c : sequence) {
      const Qt::Key key = c == u'U'   ? Qt::Key_Up
                          : c == u'D' ? Qt::Key_Down
                          : c == u'L' ? Qt::Key_Left
                          : c == u'R' ? Qt::Key_Right
                          : c == u'E' ? Qt::Key_Return
                                      : Qt::Key_Escape;
      QTest::keyClick(window->picOK, key);
    }
  }
  std::unique_ptr<frmSet> window;
  QStringList opening;
};

}  // namespace

class frmSetTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { frmSet::minutesSelected = false; }  // as when the game has just started

  // Keys: U D L R for the arrows, E Enter, X Escape. Seconds are selected at first.
  void keysChangeAndConfirm_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("after");
    QTest::newRow("five minutes, Up, Enter")
        << "00:05:00"
        << "UE"
        << "05"
        << "01" << QStringList{"01", "Čas hry 5 minut a 1 sekunda"} << "00:05:01";
    QTest::newRow("Left, eleven Up from 02 minutes") << "00:02:30"
                                                     << "LUUUUUUUUUUUE"
                                                     << " 13"
                                                     << "30"
                                                     << QStringList{"2 minuty",
                                                                    "03",
                                                                    "04",
                                                                    "05",
                                                                    "06",
                                                                    "07",
                                                                    "08",
                                                                    "09",
                                                                    " 10",
                                                                    " 11",
                                                                    " 12",
                                                                    " 13",
                                                                    "Čas hry 13 minut a 30 sekund"}
                                                     << "00:13:30";
    QTest::newRow("Up at 59 stays")
        << "00:00:59"
        << "UE"
        << "00"
        << " 59" << QStringList{" 59", "Čas hry 59 sekund"} << "00:00:59";
    QTest::newRow("Down at 00 stays")
        << "00:00:00"
        << "DE"
        << "00"
        << "00" << QStringList{"00", "Hra bez časového omezení"} << "00:00:00";
    QTest::newRow("Down from 10 gives 09")
        << "00:00:10"
        << "DE"
        << "00"
        << "09" << QStringList{"09", "Čas hry 9 sekund"} << "00:00:09";
    QTest::newRow("Right chooses too, and back")
        << "00:04:20"
        << "RDRUE"
        << "03"
        << " 21"
        << QStringList{"4 minuty", "03", "20 sekund", " 21", "Čas hry 3 minuty a 21 sekund"}
        << "00:03:21";
    QTest::newRow("Escape after changes")
        << "00:05:00"
        << "UUX"
        << "05"
        << "02" << QStringList{"01", "02", "Čas nezměněn"} << "00:05:00";
    // Not in the documented form: the characters shown as they stand, the numbers continue
    // from their leading digits (0 without any).
    QTest::newRow("not the documented form")
        << "00:ab:7x"
        << "ULUE"
        << "01"
        << "08" << QStringList{"08", "ab minut", "01", "Čas hry 1 minuta a 8 sekund"} << "00:01:08";
  }
  void keysChangeAndConfirm() {
    QFETCH(QString, setting);
    QFETCH(QString, keys);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QStringList, said);
    QFETCH(QString, after);
    GameHarness h;
    SetWindow w(h, setting);
    if (setting == "00:ab:7x") {
      QCOMPARE(w.window->lbMin->text(), QStringLiteral("ab"));
      QCOMPARE(w.window->lbSec->text(), QStringLiteral("7x"));
    }
    w.keys(keys);
    QCOMPARE(w.window->lbMin->text(), minutes);
    QCOMPARE(w.window->lbSec->text(), seconds);
    QCOMPARE(h.said(), said);
    QCOMPARE(hadanka::gameTimeSetting, after);
    QVERIFY(!w.window->isVisible());
    QCOMPARE(w.window->result(), int(keys.endsWith(u'E') ? QDialog::Accepted : QDialog::Rejected));
  }

  // Nothing happens on a key's press: a window that closed on the press of Enter would leave
  // its release to the window below.
  // Every key answers. From five minutes and no seconds, the seconds selected.
  void keySweep_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QString>("seconds");
    const QStringList nothing{"nothing"}, none;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << QStringList{" 10"} << none << " 10";
    QTest::newRow("End") << int(Qt::Key_End) << QStringList{" 59"} << none << " 59";
    QTest::newRow("Home") << int(Qt::Key_Home) << QStringList{"00"} << none << "00";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << QStringList{"00"} << none << "00";
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringList{"5 minut"} << none << "00";
    QTest::newRow("F1") << int(Qt::Key_F1) << QStringList{frmSet::kHelp} << none << "00";
    for (auto [name, key] : {std::pair{"space", Qt::Key_Space},
                             {"Backspace", Qt::Key_Backspace},
                             {"Delete", Qt::Key_Delete},
                             {"Insert", Qt::Key_Insert},
                             {"a letter", Qt::Key_A},
                             {"a digit", Qt::Key_5},
                             {"F5", Qt::Key_F5},
                             {"F7", Qt::Key_F7},
                             {"F8", Qt::Key_F8},
                             {"F10", Qt::Key_F10},
                             {"F11", Qt::Key_F11}})
      QTest::newRow(name) << int(key) << none << nothing << "00";
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << none << none << "00";
  }
  void keySweep() {
    QFETCH(int, key);
    GameHarness h;
    SetWindow w(h, QStringLiteral("00:05:00"));
    h.sounds.clear();
    QTest::keyClick(w.window->picOK, static_cast<Qt::Key>(key));
    QTEST(h.said(), "said");
    QTEST(h.sounds.names(), "sounds");
    QTEST(w.window->lbSec->text(), "seconds");
    QVERIFY(w.window->isVisible());
  }

  void keysActOnRelease() {
    GameHarness h;
    SetWindow w(h, "00:01:00");
    QTest::keyPress(w.window->picOK, Qt::Key_Up);
    QTest::keyPress(w.window->picOK, Qt::Key_Return);
    QTest::keyPress(w.window->picOK, Qt::Key_Escape);
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.window->lbSec->text(), QStringLiteral("00"));
    QTest::keyRelease(w.window->picOK, Qt::Key_Up);
    QCOMPARE(w.window->lbSec->text(), QStringLiteral("01"));
  }

  // The selection is the game's, not the window's: a second opening starts with the minutes
  // when they were selected last.
  void selectionKeptBetweenOpenings() {
    GameHarness h;
    {
      SetWindow w(h, "00:05:00");
      w.keys("LE");
    }
    SetWindow w(h, "00:05:00");
    w.keys("UE");
    QCOMPARE(hadanka::gameTimeSetting, QStringLiteral("00:06:00"));
  }

  // The left button raises a number, any other lowers it; the selection stays.
  void mouseOnTheNumbers() {
    GameHarness h;
    SetWindow w(h, "00:05:05");
    QTest::mouseClick(w.window->lbMin, Qt::LeftButton);
    QTest::mouseClick(w.window->lbSec, Qt::RightButton);
    QTest::mouseClick(w.window->lbSec, Qt::MiddleButton);
    QCOMPARE(h.said(), (QStringList{"06", "04", "03"}));
    w.keys("U");
    QCOMPARE(w.window->lbSec->text(), QStringLiteral("04"));  // still the seconds
    QTest::mouseClick(w.window->picOK, Qt::LeftButton);
    QCOMPARE(hadanka::gameTimeSetting, QStringLiteral("00:06:04"));
  }

  // Opening speaks the caption (not while a screen reader runs) and "OK" of the button that
  // takes the focus, as one text so that neither cuts the other off; numbers and fields are
  // spoken either way.
  void spokenWithAndWithoutScreenReader_data() {
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QStringList>("opening");
    QTest::newRow("no screen reader") << false << QStringList{"Nastavení, OK"};
    QTest::newRow("screen reader") << true << QStringList{"OK"};
  }
  void spokenWithAndWithoutScreenReader() {
    QFETCH(bool, screenReader);
    QFETCH(QStringList, opening);
    GameHarness h(screenReader);
    hadanka::screenReaderActive = screenReader;
    SetWindow w(h, "00:05:00");
    w.keys("UL");
    hadanka::screenReaderActive = false;
    QCOMPARE(w.opening, opening);
    QCOMPARE(h.said(), (QStringList{"01", "5 minut"}));
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Nastavení"));
  }

  // The selected field has the button's blue behind it; the other none.
  void selectionIsShown() {
    GameHarness h;
    SetWindow w(h, "00:05:00");
    const auto highlighted = [](QLabel* l) {
      return l->autoFillBackground() && l->palette().color(QPalette::Window) == QColor(0, 0, 192);
    };
    QVERIFY(highlighted(w.window->lbSec) && !highlighted(w.window->lbMin));
    w.keys("L");
    QVERIFY(highlighted(w.window->lbMin) && !highlighted(w.window->lbSec));
  }

  void confirmationDuringAGame() {
    QCOMPARE(frmSet::ConfirmationText("00:02:00", true),
             QStringLiteral("Čas hry 2 minuty, platí od dalšího seznamu"));
    QCOMPARE(frmSet::ConfirmationText("00:00:00", false),
             QStringLiteral("Hra bez časového omezení"));
  }

  // F8 and a click on the time show the window modally over the game.
  void gameShowsTheWindow_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F8") << true;
    QTest::newRow("click on the time") << false;
  }
  void gameShowsTheWindow() {
    QFETCH(bool, byKey);
    GameHarness h;
    hadanka::Form1 form;
    form.show();
    bool modal = false;
    QTimer::singleShot(0, [&] {
      auto* w = qobject_cast<frmSet*>(QApplication::activeModalWidget());
      if (!w) return;
      modal = w->isModal();
      QTest::keyClick(w->picOK, Qt::Key_Left);
      QTest::keyClick(w->picOK, Qt::Key_Up);
      QTest::keyClick(w->picOK, Qt::Key_Return);
    });
    if (byKey)
      QTest::keyClick(&form, Qt::Key_F8);
    else
      QTest::mouseClick(form.picTime, Qt::LeftButton);
    QVERIFY(modal);
    QCOMPARE(hadanka::gameTimeSetting, QStringLiteral("00:01:00"));
  }
};

QTEST_MAIN(frmSetTest)
#include "frmSetTest.moc"
