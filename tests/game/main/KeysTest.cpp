// SPDX-License-Identifier: GPL-3.0-or-later
// Every key of the main window answers, and none loses a word: the keys that used to lose a
// word or points (Delete, a held letter, F8 during an untimed game) and the keys that used to
// answer with silence, sent to the real window as a keyboard sends them; what is spoken (the
// recording engine) and played (the recording sound device, and once the capture device).
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/sound/SoundDesign.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/Module1.h"
#include "game/windows/frmSet.h"
#include "platform/loop/Loop.h"
#include "platform/profile/Profile.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::GameHarness;
using hadanka::testing::PlayedSound;

namespace {

const QDateTime kOpened(QDate(2024, 3, 4), QTime(9, 30, 0));

// A window over a clock that stands still, playing the list "Kdo štěká;pes", "Kdo bučí;kráva"
// untimed, the first word shown and nothing typed yet.
struct Game {
  explicit Game(bool withList = true) {
    auto manual = std::make_unique<hadanka::ManualClock>(kOpened);
    clock = manual.get();
    previousClock = hadanka::SetClock(std::move(manual));
    form = std::make_unique<Form1>();
    form->show();
    if (withList) {
      form->questionList[0] = QStringLiteral("Kdo štěká");
      form->answerList[0] = QStringLiteral("PES");
      form->questionList[1] = QStringLiteral("Kdo bučí");
      form->answerList[1] = QStringLiteral("KRÁVA");
      form->wordCount = 2;
      hadanka::wordListPath = QStringLiteral("/lists/zvirata.txt");
      form->round.markerVisible = true;
      form->Picture1->show();
      form->pictNextWord_Click();
      form->StartGameTime();
      form->Timer1->start();
    }
    h.clearSaid();
    h.sounds.clear();
  }
  ~Game() {
    form.reset();
    hadanka::SetClock(std::move(previousClock));
    hadanka::wordListPath.clear();
    hadanka::gameTimeSetting = QStringLiteral("00:00:00");
  }
  // The cells as they show: a letter, or "_" for an empty cell.
  QString Cells() const { return hadanka::testing::CellsShown(*form); }
  // A press as the keyboard sends it, with its text, optionally as an auto-repeat.
  void Press(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier,
             bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, m, text, repeat);
    QApplication::sendEvent(form.get(), &press);
    if (!repeat) {
      QKeyEvent release(QEvent::KeyRelease, key, m, text);
      QApplication::sendEvent(form.get(), &release);
    }
  }

  GameHarness h;
  std::unique_ptr<hadanka::Clock> previousClock;
  hadanka::ManualClock* clock = nullptr;
  std::unique_ptr<Form1> form;
};

}  // namespace

class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  // Delete (Qt gives it the text "\x7f") and the keypad's Delete do what Backspace does: they
  // type nothing, take no points and answer with the "nothing to do" sound.
  void deleteTypesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "\x7f" << int(Qt::NoModifier);
    QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << "\x7f" << int(Qt::KeypadModifier);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << int(Qt::NoModifier);
  }
  void deleteTypesNothing() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    Game g;
    g.form->score = 4;
    g.Press(Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(g.Cells(), QStringLiteral("___"));
    QVERIFY(!g.form->wordDone);
    QVERIFY(!g.form->letterTyped);  // a hint is still possible
    QCOMPARE(g.form->score, 4);
    QVERIFY(g.h.said().isEmpty());
    QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{{"nothing", false}}));
  }

  // A letter held down is one letter: its auto-repeated presses are not typed.
  void heldLetterIsOneLetter() {
    Game g;
    g.Press(Qt::Key_P, QStringLiteral("p"), Qt::NoModifier, false);
    for (int i = 0; i < 20; ++i) g.Press(Qt::Key_P, QStringLiteral("p"), Qt::NoModifier, true);
    QCOMPARE(g.Cells(), QStringLiteral("P__"));
    QCOMPARE(g.h.said(), QStringList{"pé "});
    QVERIFY(g.h.sounds.played().empty());
    // A held arrow is one step too.
    g.Press(Qt::Key_Right, {}, Qt::NoModifier, false);
    for (int i = 0; i < 5; ++i) g.Press(Qt::Key_Right, {}, Qt::NoModifier, true);
    QCOMPARE(int(g.form->cursorPos), 2);
  }

  // F8 during an untimed game: the time set applies from the next list; this game goes on,
  // and the time window says so.
  void timeSetDuringAnUntimedGame() {
    Game g;
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<hadanka::frmSet*>(QApplication::activeModalWidget());
      if (!w) return;
      QTest::keyClick(w->picOK, Qt::Key_Left);  // the minutes
      QTest::keyClick(w->picOK, Qt::Key_Up);
      QTest::keyClick(w->picOK, Qt::Key_Return);
    });
    g.Press(Qt::Key_F8);
    QCOMPARE(hadanka::gameTimeSetting, QStringLiteral("00:01:00"));
    QCOMPARE(g.h.said().last(), QStringLiteral("Čas hry 1 minuta, platí od dalšího seznamu"));
    g.h.clearSaid();
    g.clock->Advance(5000);
    g.form->Timer1_Timer();
    QVERIFY(!g.form->gameOver);
    QCOMPARE(g.form->lbTime->text(), QStringLiteral("00:05"));
    QVERIFY(g.h.said().isEmpty());
    g.Press(Qt::Key_P, QStringLiteral("p"));
    QCOMPARE(g.Cells(), QStringLiteral("P__"));
  }

  // A mixed list played with Enter: each of its seven words once, then the end.
  void mixedListAsksEveryWordOnce() {
    Game g(false);
    for (int i = 0; i < 7; ++i) {
      g.form->questionList[i] = QStringLiteral("otázka %1").arg(i + 1);
      g.form->answerList[i] = QStringLiteral("A");
    }
    g.form->wordCount = 7;
    hadanka::mixMode = true;
    hadanka::wordListPath = QStringLiteral("/lists/mix.txt");
    g.form->pictNextWord_Click();
    QSet<QString> asked{g.form->currentQuestion};
    for (int i = 0; i < 10 && !g.form->gameOver; ++i) {
      g.Press(Qt::Key_Return, QStringLiteral("\r"));
      if (!g.form->gameOver) asked << g.form->currentQuestion;
    }
    hadanka::mixMode = false;
    QVERIFY(g.form->gameOver);
    QCOMPARE(asked.size(), 7);
    QCOMPARE(g.form->wordNumber, 7);
  }

  // Keys with nothing to do in a game answer with the "nothing to do" sound, played without
  // waiting, and change nothing.
  void keysWithNothingToDo_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    const int none = int(Qt::NoModifier);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << none;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << none;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << "" << none;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "" << none;
    QTest::newRow("F2") << int(Qt::Key_F2) << "" << none;
    QTest::newRow("F3") << int(Qt::Key_F3) << "" << none;
    QTest::newRow("F4 alone") << int(Qt::Key_F4) << "" << none;
    QTest::newRow("F9") << int(Qt::Key_F9) << "" << none;
    QTest::newRow("F12") << int(Qt::Key_F12) << "" << none;
    QTest::newRow("Menu") << int(Qt::Key_Menu) << "" << none;
  }
  void keysWithNothingToDo() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    Game g;
    g.Press(Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QVERIFY(g.form->isVisible());
    QCOMPARE(g.Cells(), QStringLiteral("___"));
    QCOMPARE(int(g.form->cursorPos), 0);
    QVERIFY(g.h.said().isEmpty());
    QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{{"nothing", false}}));
  }

  // Other keys that used to be silent, each in the state where it was.
  void keysThatUsedToBeSilent() {
    {
      Game g;  // a hint after a key has been typed
      g.Press(Qt::Key_P, QStringLiteral("p"));
      g.h.sounds.clear();
      g.Press(Qt::Key_Insert);
      QCOMPARE(g.h.sounds.names(), QStringList{"nothing"});
      QCOMPARE(g.Cells(), QStringLiteral("P__"));
    }
    {
      Game g(false);  // Down with no word
      g.Press(Qt::Key_Down);
      QCOMPARE(g.h.sounds.names(), QStringList{"nothing"});
      QVERIFY(!g.form->letterReadout);
    }
    {
      Game g;  // a letter Windows-1250 has not: no list can hold it, it has no place
      g.Press(Qt::Key_unknown, QStringLiteral("ñ"));
      QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{{"startttxt", true}}));
      QVERIFY(!g.form->letterTyped);
      QCOMPARE(g.Cells(), QStringLiteral("___"));
    }
    {
      Game g;  // Shift, Ctrl and Alt alone only modify the next key
      for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt}) g.Press(k);
      QVERIFY(g.h.sounds.played().empty());
      QVERIFY(g.h.said().isEmpty());
    }
  }

  // A space cell is named, under the cursor and in the read-out.
  void spaceCellIsNamed() {
    Game g;
    g.form->ShowWordCells(QStringLiteral("Dvě slova"), QStringLiteral("A B"));
    g.form->FillCell(1);
    g.form->MoveCursor(0);
    g.Press(Qt::Key_Right);
    QCOMPARE(g.h.said(), QStringList{"mezera"});
    g.h.clearSaid();
    g.Press(Qt::Key_Down);
    QCOMPARE(g.h.said(), QStringList{"mezera"});
  }

  // Words up to the longest a list may hold are shown and named whole: letters past the
  // seventeenth have cells in the second row, and the cursor reads them.
  void longestWordIsShownAndNamed() {
    Game g;
    const QString word = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QCOMPARE(word.size(), Form1::kCells);
    g.form->ShowWordCells(QStringLiteral("Abeceda"), word);
    for (int i = 0; i < word.size(); ++i) g.form->FillCell(i);
    g.form->MoveCursor(0);
    g.Press(Qt::Key_End);
    QCOMPARE(g.h.said(), QStringList{"zed "});
    QVERIFY(g.form->CellVisible(25));
    const QRect last = g.form->picCell[25]->geometry();
    QVERIFY(g.form->rect().contains(last));
    QVERIFY(last.top() > g.form->picCell[0]->geometry().bottom());  // the second row
    QVERIFY(last.left() > g.form->picCell[24]->geometry().left());
  }

  // F11 fills the screen and back, saying which, and the choice is kept for the next start.
  void fullScreen() {
    Game g;
    const QSize own = g.form->size();
    g.Press(Qt::Key_F11);
    QVERIFY(g.form->isFullScreen());
    QCOMPARE(g.h.said(), QStringList{"Celá obrazovka"});
    QTRY_VERIFY(g.form->Scale() > 1.0);
    QVERIFY(g.form->strCell[0]->font().pointSizeF() > 33.75);
    // Kept for the next start, in the game's own settings.
    const auto setting = [] {
      return platform::profile::readInt(
          (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/hadanka/hadanka.ini"))
              .toStdString(),
          u"Okno", u"CelaObrazovka");
    };
    QCOMPARE(setting(), std::optional<std::int32_t>(1));
    g.Press(Qt::Key_F11);
    QVERIFY(!g.form->isFullScreen());
    QCOMPARE(g.h.said().last(), QStringLiteral("Okno"));
    QTRY_COMPARE(g.form->size(), own);
    QCOMPARE(g.form->Scale(), 1.0);
    QCOMPARE(setting(), std::optional<std::int32_t>(0));
  }

  // A window started with the setting on fills the screen from the start.
  void fullScreenFromTheSetting() {
    GameHarness h;
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/hadanka";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(platform::profile::writeString((folder + "/hadanka.ini").toStdString(), u"Okno",
                                           u"CelaObrazovka", u"1"));
    Form1 form;
    QVERIFY(form.windowState() & Qt::WindowFullScreen);
  }

  // The "nothing to do" sound as it reaches the sound card: exactly its samples, and not
  // the bump at the end of a word.
  void nothingToDoThroughTheCaptureDevice() {
    QTemporaryDir dir;
    const QString wav = dir.filePath("captured.wav");
    const QByteArray oldDevice = qgetenv("MLUVIX_AUDIO_DEVICE");
    qputenv("MLUVIX_AUDIO_DEVICE", "wav:" + QFile::encodeName(wav));
    {
      Game g;
      auto recorder = hadanka::SetSoundDevice(hadanka::MakeDefaultSoundDevice());
      g.Press(Qt::Key_Escape);
      const auto expected = hadanka::sound::Synthesize("nothing");
      std::vector<std::int16_t> captured;
      platform::loop::runFor(std::chrono::seconds(3), [&] {
        const auto clip = hadanka::LoadSound(wav.toStdString());
        captured = clip ? clip->samples : std::vector<std::int16_t>{};
        return captured.size() >= expected.size();
      });
      QVERIFY(captured == expected);
      QVERIFY(captured != hadanka::sound::Synthesize("starttxt"));
      hadanka::SetSoundDevice(std::move(recorder));
    }
    qputenv("MLUVIX_AUDIO_DEVICE", oldDevice);
  }
};

QTEST_MAIN(KeysTest)
#include "KeysTest.moc"
