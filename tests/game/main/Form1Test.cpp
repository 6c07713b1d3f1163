// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against the recording engine: the exact texts handed to SayIt and the
// sounds played, for the greeting, the status keys, the cursor keys and closing.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"
#include "platform/dialog/Dialog.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::GameHarness;
using hadanka::testing::PlayedSound;
using hadanka::testing::recordingEngineLog;

namespace {

// A started window with a word whose first `filled` cells show their letters, the cursor on
// cell 0 and the greeting already forgotten.
std::unique_ptr<Form1> WindowWithWord(GameHarness& h, const QString& word, int filled) {
  // The constructor speaks the greeting, so the caller's harness has to exist before this line.
  auto form = std::make_unique<Form1>();
  form->show();
  form->ShowWordCells(QStringLiteral("Otázka"), word);
  for (int i = 0; i < filled; ++i) form->FillCell(i);
  // A new window starts with the marker hidden, so both the round's flag and the widget are
  // switched on by hand, as no list is loaded here.
  form->round.markerVisible = true;
  form->Picture1->show();
  form->MoveCursor(0);
  // Cleared last, so nothing said or played during start-up and set-up gets into the caller's
  // exact comparisons.
  h.clearSaid();
  h.sounds.clear();
  return form;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for its namesake. Each test declares its GameHarness before its window, so the window is
// destroyed first, while the recording engine and sound device still stand.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void greeting_data() {
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("no screen reader") << false << QStringList{"Hadanka Hra začíná, zvolte soubor"};
    // With a screen reader running the window must hand over nothing at all, not even an empty
    // text.
    QTest::newRow("screen reader running") << true << QStringList{};
  }
  void greeting() {
    QFETCH(bool, screenReader);
    QFETCH(QStringList, said);
    GameHarness h(screenReader);
    Form1 form;
    QCOMPARE(h.said(), said);
    QCOMPARE(hadanka::screenReaderActive, screenReader);
    QVERIFY(hadanka::speechEngine);
    // Holds for both rows: a running screen reader keeps the greeting back, but the engine is
    // still created, exactly once.
    QCOMPARE(recordingEngineLog().alive, 1);
  }

  void startUpDisplay() {
    GameHarness h;
    Form1 form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Hadanka"));
    // At 15 twips to the pixel, 11610 / 15 = 774 and 6300 / 15 = 420.
    QCOMPARE(form.size(), QSize(774, 420));  // 11610 x 6300 twips
    QCOMPARE(form.lbPos->text(), QStringLiteral("Pozice"));
    QCOMPARE(form.lbScore->text(), QStringLiteral("Body"));
    QCOMPARE(form.lbTime->text(), QStringLiteral("Čas"));
    QCOMPARE(form.lbQuestion->text(), QStringLiteral("Hra začíná, zvolte soubor"));
    for (int i = 0; i < Form1::kCells; ++i) QVERIFY(!form.CellVisible(i));
    QVERIFY(form.Picture1->isHidden());
    QCOMPARE(form.MarkerPosTwips().y(), 2800 + 1080);
    QCOMPARE(hadanka::gameTimeSetting, QStringLiteral("00:00:00"));
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.pictOpen->toolTip(), QStringLiteral("Otevřít"));
    QCOMPARE(form.pictNextWord->toolTip(), QStringLiteral("Další slovo"));
    QCOMPARE(form.pictNextLetter->toolTip(), QStringLiteral("Další písmeno"));
    QCOMPARE(form.pictHelp->toolTip(), QStringLiteral("Nápověda"));
  }

  // The status reports, keys sent to the window as a user would press them.
  void statusKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("wordNumber");
    QTest::addColumn<int>("wordCount");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("said");
    // The text is the question, a comma, two blanks and the word's length; with no word the length
    // is 0. The comparison is exact, so the double blank counts.
    QTest::newRow("Up before any list") << int(Qt::Key_Up) << 0 << 0 << 0 << "Otázka,  0";
    QTest::newRow("F5 first of ten") << int(Qt::Key_F5) << 1 << 10 << 0 << "Slovo 1 celkem 10";
    QTest::newRow("F5 before any list") << int(Qt::Key_F5) << 0 << 0 << 0 << "Slovo 0 celkem 0";
    QTest::newRow("F6 twelve points") << int(Qt::Key_F6) << 0 << 0 << 12 << "Počet bodů  12";
    QTest::newRow("F6 no points") << int(Qt::Key_F6) << 0 << 0 << 0 << "Počet bodů  0";
    // No time text exists yet, so only the prefix with its trailing blank is spoken.
    QTest::newRow("F7 before any time") << int(Qt::Key_F7) << 0 << 0 << 0 << "čas ";
  }
  void statusKeys() {
    QFETCH(int, key);
    QFETCH(int, wordNumber);
    QFETCH(int, wordCount);
    QFETCH(int, score);
    QFETCH(QString, said);
    GameHarness h;
    Form1 form;
    form.show();
    // The counters are set directly instead of loading a list, so each row tests only how the key
    // reports them.
    form.wordNumber = wordNumber;
    form.wordCount = wordCount;
    form.score = score;
    h.clearSaid();
    QTest::keyClick(&form, Qt::Key(key));
    // Comparing the whole list also proves that the key spoke once and not twice.
    QCOMPARE(h.said(), QStringList{said});
    QVERIFY(h.sounds.played().empty());
  }

  void upSpeaksQuestionAndLength() {
    GameHarness h;
    auto form = WindowWithWord(h, QStringLiteral("PES"), 0);
    form->currentQuestion = QStringLiteral("Kdo štěká");
    QTest::keyClick(form.get(), Qt::Key_Up);
    // The question comes from currentQuestion at the time of the press, and 3 is the length of PES
    // although none of its cells is filled.
    QCOMPARE(h.said(), QStringList{"Kdo štěká,  3"});
    form->timeText = QStringLiteral("01:15");
    QTest::keyClick(form.get(), Qt::Key_F7);
    QCOMPARE(h.said().last(), QStringLiteral("čas 01:15"));
  }

  // One key on a five-letter word whose letters are all shown, from a given cursor place.
  void cursorKeys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // In the first row cell i gives 240 + i * 840 + 250, so cell 2 gives 2170. Before the word the
    // marker stands at 240; after five letters it stands at 240 + 5 * 840 - 250 = 4190.
    QTest::addColumn<int>("markerLeft");  // twips
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    const QStringList none;
    const QStringList edge{"starttxt"};
    // Cursor places run from -1, before the word, to the word's length, after it. Stepping onto
    // either end place plays the edge sound and speaks nothing.
    QTest::newRow("Left on the first cell") << 0 << int(Qt::Key_Left) << -1 << 240 << none << edge;
    QTest::newRow("Left before the first cell")
        << -1 << int(Qt::Key_Left) << -1 << 240 << none << edge;
    QTest::newRow("Right from before the word")
        << -1 << int(Qt::Key_Right) << 0 << 490 << QStringList{"ká "} << none;
    QTest::newRow("Left reads the letter")
        << 2 << int(Qt::Key_Left) << 1 << 1330 << QStringList{"o "} << none;
    QTest::newRow("Right reads Č")
        << 1 << int(Qt::Key_Right) << 2 << 2170 << QStringList{"čé "} << none;
    QTest::newRow("Right on the last letter")
        << 4 << int(Qt::Key_Right) << 5 << 4440 - 250 << none << edge;
    // The cursor stays at 5 however often the key is pressed, and the edge sound answers again.
    QTest::newRow("Right after the word")
        << 5 << int(Qt::Key_Right) << 5 << 4440 - 250 << none << edge;
    QTest::newRow("Left after the word")
        << 5 << int(Qt::Key_Left) << 4 << 3850 << QStringList{"a "} << none;
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << 0 << 490 << QStringList{"ká "} << none;
    // End goes to the last letter, place 4, and not to the place after the word, so it reads a
    // letter instead of playing the edge sound.
    QTest::newRow("End") << 0 << int(Qt::Key_End) << 4 << 3850 << QStringList{"a "} << none;
  }
  void cursorKeys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QFETCH(int, markerLeft);
    QFETCH(QStringList, said);
    QFETCH(QStringList, sounds);
    GameHarness h;
    auto form = WindowWithWord(h, QStringLiteral("KOČKA"), 5);
    // Nothing is cleared after this call, so the comparisons below also require that MoveCursor
    // itself neither speaks nor plays; only the key may.
    form->MoveCursor(static_cast<qint16>(from));
    QTest::keyClick(form.get(), Qt::Key(key));
    QCOMPARE(int(form->cursorPos), to);
    QCOMPARE(form->MarkerPosTwips().x(), markerLeft);
    QCOMPARE(h.said(), said);
    QCOMPARE(h.sounds.names(), sounds);
    // Edge sounds must not block: the next key has to be answered without waiting for the sound to
    // end.
    for (const PlayedSound& s : h.sounds.played()) QVERIFY(!s.wait);
  }

  void emptyCellPlaysEmpty() {
    GameHarness h;
    auto form = WindowWithWord(h, QStringLiteral("KOČKA"), 2);
    QTest::keyClick(form.get(), Qt::Key_Right);  // onto cell 1: filled
    QTest::keyClick(form.get(), Qt::Key_Right);  // onto cell 2: empty
    QCOMPARE(h.said(), QStringList{"o "});
    // The filled cell speaks without a sound and the empty one plays without speech, so one entry
    // in each list accounts for both presses.
    QCOMPARE(h.sounds.played(), (std::vector<PlayedSound>{{"empty", false}}));
  }

  // Before a list there is no cell to go to: nothing is spoken (an empty text would only
  // silence the engine), and the "nothing to do" sound answers.
  void homeAndEndBeforeAnyList() {
    GameHarness h;
    Form1 form;
    form.show();
    h.clearSaid();
    QTest::keyClick(&form, Qt::Key_Home);
    QCOMPARE(int(form.cursorPos), 0);
    QTest::keyClick(&form, Qt::Key_End);
    // End goes to length - 1, which is -1 for an empty word, while Home goes to 0 whatever the
    // length.
    QCOMPARE(int(form.cursorPos), -1);
    QVERIFY(h.said().isEmpty());
    QCOMPARE(h.sounds.names(), (QStringList{"nothing", "nothing"}));
  }

  void closingKeys_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("F4 alone") << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+F4") << int(Qt::ControlModifier) << true;
    QTest::newRow("Shift+F4") << int(Qt::ShiftModifier) << true;
    QTest::newRow("Alt+F4") << int(Qt::AltModifier) << true;
  }
  void closingKeys() {
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    GameHarness h;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_F4, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form.isVisible(), !closes);
    // Closing releases the engine.
    QCOMPARE(recordingEngineLog().alive, closes ? 0 : 1);
    // The window object is still in scope here, so the engine must go when the window closes, not
    // when it is destroyed.
    QCOMPARE(bool(hadanka::speechEngine), !closes);
  }

  void withoutEngineTheGameIsSilentButWhole() {
    GameHarness h(false, /*withEngine=*/false);
    Form1 form;
    form.show();
    QVERIFY(!hadanka::speechEngine);
    QCOMPARE(form.lbQuestion->text(), QStringLiteral("Hra začíná, zvolte soubor"));
    QTest::keyClick(&form, Qt::Key_Up);
    QTest::keyClick(&form, Qt::Key_Left);
    QVERIFY(!hadanka::EngineIsSpeaking());
    QCOMPARE(recordingEngineLog().created, 0);
    // Up has only speech to give and so leaves no trace without an engine; the one sound comes
    // from Left, which steps off the first cell.
    QCOMPARE(h.sounds.names(), QStringList{"starttxt"});
  }

  void clickOnCellMovesCursorSilently() {
    GameHarness h;
    auto form = WindowWithWord(h, QStringLiteral("KOČKA"), 5);
    QTest::mouseClick(form->picCell[3], Qt::LeftButton);
    QCOMPARE(int(form->cursorPos), 3);
    // 240 + 3 * 840 + 250 = 3010 twips, the same place the arrow keys would give, but without the
    // letter being read.
    QCOMPARE(form->MarkerPosTwips().x(), 240 + 3 * 840 + 250);
    QVERIFY(h.said().isEmpty());
  }

  // Letters 14 to 17 are in the second row; the marker stays under the first and goes on
  // the second row's measure, past the seventeenth cell too.
  void markerForLongWords_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::newRow("cell 14 of 15") << 15 << 13 << 360 + 250;
    // Place 13 lies after the last letter of a 13-letter word, yet it is already measured from the
    // second row's start: 360 - 250 = 110. After 17 letters it is 360 + 4 * 840 - 250 = 3470.
    QTest::newRow("after 13 letters") << 13 << 13 << 360 - 250;
    QTest::newRow("after 17 letters") << 17 << 17 << 360 + 4 * 840 - 250;
  }
  void markerForLongWords() {
    QFETCH(int, length);
    QFETCH(int, index);
    QFETCH(int, left);
    GameHarness h;
    auto form = WindowWithWord(h, QString(length, QChar(u'A')), length);
    form->MoveCursor(static_cast<qint16>(index));
    QCOMPARE(form->MarkerPosTwips().x(), left);
    // The height is the one a new window has, so a second-row cell moves the marker sideways only.
    QCOMPARE(form->MarkerPosTwips().y(), 2800 + 1080);
  }

  void accessibleNamesFollowTheTexts() {
    GameHarness h;
    auto form = WindowWithWord(h, QStringLiteral("KOČKA"), 1);
    form->lbPos->setText(QStringLiteral("1/10"));
    form->lbScore->setText(QStringLiteral(" 12"));
    const auto name = [](QObject* o) {
      return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
    };
    QCOMPARE(name(form->lbPos), QStringLiteral("Pozice: 1/10"));
    // The leading blank in the label's text must not show up as a second blank after the colon.
    QCOMPARE(name(form->lbScore), QStringLiteral("Body: 12"));
    // The time label still shows its own caption, so the name is that caption alone, without a
    // colon and a repeat.
    QCOMPARE(name(form->lbTime), QStringLiteral("Čas"));
    QCOMPARE(name(form->lbQuestion), QStringLiteral("Otázka: Hra začíná, zvolte soubor"));
    // Cell names carry the letter, or the word for empty, and a number counted from 1, while the
    // array counts from 0.
    QCOMPARE(name(form->strCell[0]), QStringLiteral("K 1"));
    QCOMPARE(name(form->strCell[1]), QStringLiteral("prázdné 2"));
    QAccessibleInterface* open = QAccessible::queryAccessibleInterface(form->pictOpen);
    QCOMPARE(open->role(), QAccessible::Button);
    QCOMPARE(open->text(QAccessible::Name), QStringLiteral("Otevřít"));
    QSignalSpy clicked(form->pictOpen, &hadanka::PictureBox::clicked);
    // The button opens the list chooser, which is cancelled at once here.
    auto chooser = hadanka::SetListChooser([](QWidget*) {});
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Put back before the check below, because a failing QCOMPARE leaves the function and would
    // pass the stub on to later tests.
    hadanka::SetListChooser(std::move(chooser));
    QCOMPARE(clicked.count(), 1);
  }

  void engineMessagesAppearAsMessageBoxes() {
    GameHarness h;
    Form1 form;
    form.show();
    QString shownText;
    QWidget* shownParent = nullptr;
    // Queued before the call that blocks: the timer fires inside the message box's own event loop,
    // reads the box and accepts it, which lets showMessage return.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      shownText = box->text();
      shownParent = box->parentWidget();
      box->accept();
    });
    platform::dialog::showMessage("Load Error.");
    QCOMPARE(shownText, QStringLiteral("Load Error."));
    // The box belongs to the game window, although showMessage was given only a text.
    QCOMPARE(shownParent, &form);
  }

  void helpWindowOpensWithF1() {
    GameHarness h;
    Form1 form;
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    // A QPointer turns null if the help window is deleted on closing, which keeps the last check
    // valid whether the window is deleted or just hidden.
    QPointer<hadanka::frmHelp> help = form.helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    form.close();
    QVERIFY(!help || !help->isVisible());  // closed with the game
  }
};

// Supplies main with a QApplication. The moc file has to be included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
