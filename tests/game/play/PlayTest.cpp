// SPDX-License-Identifier: GPL-3.0-or-later
// The play against the recording engine and a clock that stands still until moved: the exact
// texts handed to SayIt and the sounds played while words are shown, typed, hinted, read back,
// timed and ended.
#include <QAccessible>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/play/Play.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/CharName.h"
#include "game/speech/Module1.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::CharName;
using hadanka::Form1;
using hadanka::testing::GameHarness;
using hadanka::testing::PlayedSound;
using hadanka::testing::recordingEngineLog;
namespace vk = hadanka::vk;

using Entries = QList<QPair<QString, QString>>;

namespace {

const QDateTime kOpened(QDate(2024, 3, 4), QTime(9, 30, 0));

// A started window over a clock that stands still, with a list "opened" as the file reader
// leaves it: the entries stored, the game reset, the first word shown, the times set. The
// clock's timer is left stopped; tests tick it themselves.
struct Game {
  explicit Game(bool screenReader = false, bool withEngine = true) : h(screenReader, withEngine) {
    auto manual = std::make_unique<hadanka::ManualClock>(kOpened);
    clock = manual.get();
    previousClock = hadanka::SetClock(std::move(manual));
    form = std::make_unique<Form1>();
    form->show();
  }
  ~Game() {
    form.reset();
    hadanka::SetClock(std::move(previousClock));
    hadanka::wordListPath.clear();
    hadanka::gameTimeSetting = QStringLiteral("00:00:00");
    hadanka::mixMode = hadanka::englishMode = false;
    recordingEngineLog().quietPerSay = recordingEngineLog().speakingPerSay = 0;
  }

  void Open(const Entries& entries, bool mix = false,
            const QString& time = QStringLiteral("00:00:00")) {
    Form1& f = *form;
    f.gameOver = false;
    hadanka::mixMode = mix;
    hadanka::englishMode = false;
    f.wordNumber = 0;
    hadanka::wordListPath = QStringLiteral("/lists/test.txt");
    hadanka::gameTimeSetting = time;
    for (int i = 0; i < Form1::kListSize; ++i) {
      f.questionList[i].clear();
      f.answerList[i].clear();
    }
    for (int i = 0; i < entries.size(); ++i) {
      f.questionList[i] = entries[i].first;
      f.answerList[i] = entries[i].second;
      f.wordUsed[i] = false;
    }
    f.nextIndex = 0;
    f.score = 0;
    f.wordCount = static_cast<int>(entries.size());
    f.cursorPos = 0;
    f.round.markerVisible = true;
    f.Picture1->show();
    f.MoveCursor(0);
    f.pictNextWord_Click();
    f.lbTime->setText(QStringLiteral("00:00"));
    f.StartGameTime();
    Forget();
  }
  void Forget() {
    h.clearSaid();
    h.sounds.clear();
  }
  // Types each character as the window hands it on: by its Windows-1250 code.
  void Type(const QString& text) {
    for (QChar c : text) form->Form_KeyPress(*::platform::text::cp1250Code(c.unicode()));
  }
  void Key(int code) { form->Form_KeyDown(code, 0); }
  // The cells of the word as they show: a letter, or "_" for an empty cell.
  QString Cells() const { return hadanka::testing::CellsShown(*form); }
  void Fill(int cell) { form->FillCell(cell); }
  void Tick(qint64 atMs) {
    clock->Set(kOpened.addMSecs(atMs));
    form->Timer1_Timer();
  }

  GameHarness h;
  std::unique_ptr<hadanka::Clock> previousClock;
  hadanka::ManualClock* clock = nullptr;
  std::unique_ptr<Form1> form;
};

QString Name(const QString& letter) {
  return CharName(letter);
}

PlayedSound Waited(const char* name) {
  return {QString::fromLatin1(name), true};
}

// A sound device that runs a probe at every sound, for what the window shows meanwhile.
class ProbingDevice final : public hadanka::SoundDevice {
 public:
  explicit ProbingDevice(std::function<void(const QString&)> probe) : probe_(std::move(probe)) {}
  void play(const hadanka::SoundClip& clip, bool wait) override {
    // A sound played without waiting is marked with "!".
    probe_(QFileInfo(QString::fromStdString(clip.source)).completeBaseName() +
           (wait ? QString() : QStringLiteral("!")));
  }

 private:
  std::function<void(const QString&)> probe_;
};

}  // namespace

class PlayTest : public QObject {
  Q_OBJECT

 private slots:
  void baseLetter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    const QStringList folded{"áA", "ÁA", "éE", "ěE", "ÍI", "óO", "úU",
                             "žZ", "čC", "ĎD", "ňN", "řR", "šS", "ťT"};
    for (const QString& p : folded) QTest::newRow(qPrintable(p.left(1))) << p.left(1) << p.mid(1);
    QTest::newRow("ů keeps its ring") << "ů"
                                      << "Ů";
    QTest::newRow("ý keeps its mark") << "ý"
                                      << "Ý";
    QTest::newRow("ä is no Czech letter") << "ä"
                                          << "Ä";
    QTest::newRow("plain letter") << "k"
                                  << "K";
    QTest::newRow("digit") << "7"
                           << "7";
    QTest::newRow("two letters only upper-cased") << "čá"
                                                  << "ČÁ";
    QTest::newRow("empty") << ""
                           << "";
  }
  void baseLetter() {
    QFETCH(QString, text);
    QFETCH(QString, base);
    QCOMPARE(hadanka::BaseLetter(text), base);
  }

  void sameLetterBothWays() {
    QVERIFY(hadanka::IsSameLetter("c", "Č"));
    QVERIFY(hadanka::IsSameLetter("č", "C"));
    QVERIFY(hadanka::IsSameLetter("Ě", "é"));
    QVERIFY(!hadanka::IsSameLetter("u", "Ů"));
    QVERIFY(!hadanka::IsSameLetter("y", "Ý"));
    QVERIFY(!hadanka::IsSameLetter("a", "B"));
  }

  void typing_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("score");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    const QStringList success{"success"}, fail{"fail"};
    QTest::newRow("ŽÁK typed z a k")
        << "ŽÁK"
        << "zak" << false << "ŽÁK" << 3 << QStringList{Name("Ž"), Name("Á"), "ŽÁK, zisk bodů  3"}
        << success;
    QTest::newRow("wrong second letter")
        << "PES"
        << "pa" << false << "PES" << 0 << QStringList{Name("P"), "PES"} << fail;
    QTest::newRow("u is not Ů") << "DŮM"
                                << "du" << false << "DŮM" << 0 << QStringList{Name("D"), "DŮM"}
                                << fail;
    QTest::newRow("ů is Ů") << "DŮM"
                            << "dům" << false << "DŮM" << 3
                            << QStringList{Name("D"), Name("Ů"), "DŮM, zisk bodů  3"} << success;
    QTest::newRow("marks accepted for plain letters")
        << "CAS"
        << "čáš" << false << "CAS" << 3 << QStringList{Name("C"), Name("A"), "CAS, zisk bodů  3"}
        << success;
    QTest::newRow("a space takes a cell")
        << "A B"
        << "a b" << false << "A B" << 3 << QStringList{Name("A"), Name(" "), "A B, zisk bodů  3"}
        << success;
    QTest::newRow("half typed") << "KOČKA"
                                << "koc" << false << "KOČ__" << 0
                                << QStringList{Name("K"), Name("O"), Name("Č")} << QStringList{};
    // The screen reader echoes the keys; that they were right, the game's own sound says.
    QTest::newRow("screen reader reads the letters itself")
        << "ŽÁK"
        << "zak" << true << "ŽÁK" << 3 << QStringList{"ŽÁK, zisk bodů  3"}
        << QStringList{"letter", "letter", "success"};
  }
  void typing() {
    QFETCH(QString, word);
    QFETCH(QString, typed);
    QFETCH(bool, screenReader);
    Game g(screenReader);
    g.Open({{"Otázka", word}});
    g.Type(typed);
    QTEST(g.Cells(), "cells");
    QTEST(g.form->score, "score");
    QTEST(g.h.said(), "said");
    QFETCH(QStringList, sounds);
    QCOMPARE(g.h.sounds.names(), sounds);
    for (const auto& s : g.h.sounds.played()) QVERIFY(s.wait);
    QCOMPARE(g.form->lbScore->text(), hadanka::SpacedNumber(g.form->score));
    if (sounds == QStringList{"fail"}) {
      QCOMPARE(g.form->wordPoints, 0);
      QVERIFY(g.form->wordDone);
    }
  }

  void englishListSpeaksFinishedWordsInEnglish() {
    Game g;
    auto log = std::make_shared<hadanka::testing::StandInEnglishVoice::Log>();
    hadanka::englishVoice =
        std::make_unique<hadanka::testing::StandInEnglishVoice>(QStringList{"Mike"}, log);
    g.Open({{"Kočka", "CAT"}});
    hadanka::englishMode = true;
    g.Type("cat");
    QCOMPARE(log->spoken, QStringList{"CAT"});
    QCOMPARE(g.h.said(), (QStringList{Name("C"), Name("A")}));  // no points announced
    QCOMPARE(g.form->score, 3);
    g.Key(vk::Down);
    QCOMPARE(log->spoken, (QStringList{"CAT", "CAT"}));
    hadanka::englishVoice.reset();
  }

  void cursorSkipsFilledCells() {
    Game g;
    g.Open({{"Otázka", "KOČKA"}});
    g.Fill(1);
    g.Fill(2);
    g.Type("k");
    QCOMPARE(g.form->cursorPos, qint16(3));
    QCOMPARE(g.Cells(), QStringLiteral("KOČ__"));
    g.Type("ka");
    QCOMPARE(g.form->score, 3);  // three letters typed; the revealed two give nothing
    QCOMPARE(g.form->cursorPos, qint16(4));
  }

  // A key that has no place still plays "startttxt", and then the child hears why and where
  // the next empty cell is.
  void keysThatCannotBePlaced_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("filledCell");
    QTest::addColumn<QString>("why");
    QTest::newRow("on a filled cell")
        << 1 << "PES" << 1 << "Tady už písmeno je, prázdné je políčko 3";
    QTest::newRow("on the first, filled")
        << 0 << "PES" << 0 << "Tady už písmeno je, prázdné je políčko 2";
    QTest::newRow("before the word")
        << -1 << "PES" << -1 << "Kurzor je mimo slovo, prázdné je políčko 1";
    QTest::newRow("after the word")
        << 3 << "PES" << -1 << "Kurzor je mimo slovo, prázdné je políčko 1";
    QTest::newRow("empty word") << 0 << "" << -1 << "Slovo je prázdné, další slovo je Enter";
  }
  void keysThatCannotBePlaced() {
    QFETCH(int, cursor);
    QFETCH(QString, word);
    QFETCH(int, filledCell);
    Game g;
    g.Open({{"Otázka", word}});
    if (filledCell >= 0) g.Fill(filledCell);
    const QString before = g.Cells();
    g.form->MoveCursor(static_cast<qint16>(cursor));
    g.Type("e");
    QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{Waited("startttxt")}));
    QTEST(g.h.said().join(u'|'), "why");
    QCOMPARE(g.Cells(), before);
    QVERIFY(g.form->letterTyped);  // a hint is no longer possible
  }

  // A space or a punctuation mark where the word has a letter: the child hears that the word
  // has none there, nothing is revealed, the word goes on and hints stay possible.
  void spaceWhereTheWordHasNone() {
    Game g;
    g.Open({{"Otázka", "PES"}});
    g.Type(" ");
    QCOMPARE(g.h.said(), QStringList{"Tady není mezera"});
    QCOMPARE(g.Cells(), QStringLiteral("___"));
    QVERIFY(!g.form->wordDone && !g.form->letterTyped);
    g.h.clearSaid();
    g.Type("pes");
    QCOMPARE(g.form->score, 3);
  }

  // On the start screen Insert has no word to help with: Down then reads nothing (it used to
  // speak an empty text, the word of no list).
  void downAfterInsertOnTheStartScreen() {
    Game g;
    g.h.clearSaid();
    g.Key(vk::Insert);
    g.Key(vk::Down);
    QVERIFY(g.h.said().isEmpty());
    QCOMPARE(g.h.sounds.names(), (QStringList{"nothing", "nothing"}));
  }

  // A key pressed while the previous one is still being answered (its repaint lets events in)
  // is taken where the cursor has moved on to, and the cursor does not fall back after it.
  void keyDuringTheAnswerOfTheLast() {
    Game g;
    g.Open({{"Otázka", "PES"}});
    QCoreApplication::postEvent(g.form.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e"));
    g.Type("p");
    QCoreApplication::processEvents();
    QCOMPARE(g.Cells(), QStringLiteral("PE_"));
    QCOMPARE(g.form->cursorPos, qint16(2));
  }

  void controlCharactersAreIgnored() {
    Game g;
    g.Open({{"Otázka", "PES"}});
    for (int code : {8, 9, 13, 27, 31}) g.form->Form_KeyPress(code);
    QVERIFY(!g.form->letterTyped);
    QVERIFY(g.h.said().isEmpty() && g.h.sounds.names().isEmpty());
  }

  void pointsCarriedOverByEnter() {
    Game g;
    g.Open({{"Zvíře, které štěká", "PES"}, {"Kde bydlíme", "DOMY"}});
    g.Type("pe");
    QCOMPARE(g.form->wordPoints, 2);
    g.Key(vk::Return);
    QCOMPARE(g.h.said().last(), QStringLiteral("Kde bydlíme. 4"));
    QCOMPARE(g.form->lbPos->text(), QStringLiteral("2/2"));
    g.Forget();
    g.Type("domy");
    QCOMPARE(g.form->score, 6);
    QCOMPARE(g.h.said().last(), QStringLiteral("DOMY, zisk bodů  6"));
    QCOMPARE(g.form->wordPoints, 0);
  }

  void nextWordShowsAndSpeaksTheQuestion() {
    Game g;
    g.h.clearSaid();
    Form1& f = *g.form;
    f.score = 4;
    g.Open({{"Mňoukající zvíře", " kočka "}, {"b", "X"}});
    // Open() forgot what showing the first word said; show the second word afresh.
    f.score = 4;
    g.Key(vk::Return);
    QCOMPARE(g.h.said(), QStringList{"b. 1"});
    QCOMPARE(f.lbQuestion->text(), QStringLiteral("b"));
    QCOMPARE(f.lbScore->text(), QStringLiteral(" 4"));
    QCOMPARE(f.lbPos->text(), QStringLiteral("2/2"));
    QCOMPARE(f.wordNumber, 2);
    QCOMPARE(f.nextIndex, 2);
    QCOMPARE(f.cursorPos, qint16(0));
    QCOMPARE(g.Cells(), QStringLiteral("_"));
    QVERIFY(!f.wordDone && !f.letterTyped);
  }

  void endOfSequentialList_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("wordsShown");
    Entries full;
    for (int i = 0; i < Form1::kListSize; ++i)
      full << qMakePair(QString::number(i), QStringLiteral("A"));
    QTest::newRow("after the last entry") << Entries{{"a", "AB"}, {"b", "C"}} << 2;
    QTest::newRow("at an empty question") << Entries{{"a", "AB"}, {"", "C"}, {"c", "D"}} << 1;
    QTest::newRow("no entries") << Entries{} << 0;
    QTest::newRow("all 501 places used") << full << Form1::kListSize;
  }
  void endOfSequentialList() {
    QFETCH(Entries, entries);
    QFETCH(int, wordsShown);
    Game g;
    g.form->Timer1->start();
    g.Open(entries);
    g.form->score = 5;
    for (int i = 1; i < wordsShown; ++i) g.Key(vk::Return);
    if (wordsShown > 0) {  // an empty list ends as it is opened
      QVERIFY(!g.form->gameOver);
      g.Forget();
      g.Key(vk::Return);
    }
    QVERIFY(g.form->gameOver);
    QVERIFY(!g.form->Timer1->isActive());
    QCOMPARE(g.form->wordNumber, wordsShown);
    QCOMPARE(g.form->lbQuestion->text(), QStringLiteral("Konec hry"));
    if (wordsShown > 0) {
      QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{Waited("starttxt")}));
      QCOMPARE(g.h.said(), QStringList{"Konec hry, počet bodů  5"});
    }
    g.Forget();
    g.Key(vk::Return);
    g.Key(vk::Insert);
    QCOMPARE(g.h.sounds.played(),
             (std::vector<PlayedSound>{Waited("starttxt"), Waited("starttxt")}));
    // After the sound, Enter says the way on (the sound alone was a dead end).
    QCOMPARE(g.h.said(), QStringList{"Hra skončila, nový seznam otevře F10"});
  }

  void randomOrderShowsEachEntryExactlyOnce_data() {
    QTest::addColumn<qint64>("clockMs");
    for (qint64 ms : {0LL, 1LL, 977LL, 86399999LL, 123456789LL})
      QTest::newRow(qPrintable(QString::number(ms))) << ms;
  }
  void randomOrderShowsEachEntryExactlyOnce() {
    QFETCH(qint64, clockMs);
    Game g;
    g.clock->Set(kOpened.addMSecs(clockMs));
    g.h.clearSaid();
    g.Open({{"jedna", "A"}, {"dvě", "B"}, {"tři", "C"}}, true);
    QStringList shown{g.form->currentQuestion};
    for (int i = 0; i < 5 && !g.form->gameOver; ++i) {
      g.Key(vk::Return);  // the clock stands still: every draw is seeded from the same time
      if (!g.form->gameOver) shown << g.form->currentQuestion;
    }
    QVERIFY(g.form->gameOver);
    // Every entry exactly once, whatever the draws: none left out, none twice.
    QVERIFY2(shown.size() == 3, qPrintable(shown.join(',')));
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
    QCOMPARE(g.form->wordNumber, shown.size());
    for (int i = 0; i < 3; ++i)
      QCOMPARE(g.form->wordUsed[i], shown.contains(g.form->questionList[i]));
  }

  void randomOrderCoversTheList() {
    // Over many games every entry comes first at some time: the draw is not stuck on one.
    Game g;
    QSet<QString> first;
    for (int game = 0; game < 30; ++game) {
      g.clock->Advance(7);
      g.Open({{"jedna", "A"}, {"dvě", "B"}, {"tři", "C"}}, true);
      first << g.form->currentQuestion;
    }
    QCOMPARE(first.size(), 3);
  }

  void hint_data() {
    QTest::addColumn<QString>("prefilled");  // "x" for a filled cell
    QTest::addColumn<int>("revealed");       // -1: some cell, chosen at random
    QTest::addColumn<bool>("done");
    QTest::newRow("before any key, third cell") << "xx_" << 2 << true;
    QTest::newRow("before any key, any cell") << "___" << -1 << false;
    QTest::newRow("middle cell") << "x_x" << 1 << true;
  }
  void hint() {
    QFETCH(QString, prefilled);
    QFETCH(int, revealed);
    Game g;
    g.Open({{"Pták", "KOS"}});
    for (int i = 0; i < prefilled.size(); ++i)
      if (prefilled[i] == u'x') g.Fill(i);
    QStringList flashes;
    int visibleFlashes = 0;
    auto previous = hadanka::SetSoundDevice(std::make_unique<ProbingDevice>([&](const QString& n) {
      flashes << n + QLatin1Char(':') + g.form->CellText(g.form->cursorPos);
      if (g.form->CellVisible(g.form->cursorPos)) ++visibleFlashes;
    }));
    g.Key(vk::Insert);
    hadanka::SetSoundDevice(std::move(previous));

    const int k = g.form->cursorPos;
    if (revealed >= 0) QCOMPARE(k, revealed);
    QCOMPARE(g.form->CellText(k), QString(g.form->cellLetters[k]));
    QCOMPARE(flashes.size(), 8);
    QCOMPARE(visibleFlashes, 8);
    for (const QString& f : flashes) {
      QVERIFY2(f.size() == 7 && f.startsWith("shake:") && f[6] >= u'A' && f[6] <= u'Y',
               qPrintable(f));
    }
    QCOMPARE(g.h.said(),
             QStringList{hadanka::SpacedNumber(k + 1) + " . " + Name(g.form->cellLetters[k])});
    QTEST(g.form->wordDone, "done");
    QCOMPARE(g.form->score, 0);
    int filled = 0;
    for (int i = 0; i < 3; ++i) filled += g.form->CellText(i).isEmpty() ? 0 : 1;
    QCOMPARE(filled, prefilled.count(u'x') + 1);
  }

  void hintThatRevealsTheLastLetterFinishesTheWord() {
    Game g;
    g.Open({{"Pták", "KOS"}});
    g.Fill(0);
    g.Fill(1);
    g.Key(vk::Insert);
    QVERIFY(g.form->wordDone);
    QVERIFY(!g.h.sounds.names().contains("success"));
    g.Forget();
    g.Key(vk::Down);  // a finished word is read whole
    QCOMPARE(g.h.said(), QStringList{"KOS"});
    g.Forget();
    g.form->MoveCursor(2);
    g.Type("s");  // the revealed cell takes no key
    QCOMPARE(g.h.sounds.names(), QStringList{"startttxt"});
    QCOMPARE(g.form->score, 0);
  }

  // A hint that cannot help answers with the game's "nothing to do" sound, not the desktop's
  // bell (which most desktops do not sound), and changes no cell.
  void hintsThatCannotHelp_data() {
    QTest::addColumn<QString>("prefilled");
    QTest::addColumn<bool>("typedBefore");
    QTest::addColumn<bool>("done");
    QTest::newRow("after a key") << "x__" << true << false;
    QTest::newRow("on a full word") << "xxx" << false << true;
  }
  void hintsThatCannotHelp() {
    QFETCH(QString, prefilled);
    QFETCH(bool, typedBefore);
    Game g;
    g.Open({{"Pták", "KOS"}});
    for (int i = 0; i < prefilled.size(); ++i)
      if (prefilled[i] == u'x') g.Fill(i);
    g.form->letterTyped = typedBefore;
    g.Key(vk::Insert);
    QTEST(g.form->wordDone, "done");
    QVERIFY(g.h.said().isEmpty());
    QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{{"nothing", false}}));
    QCOMPARE(g.Cells().count(u'_'), prefilled.count(u'_'));
  }

  // The read-out waits for each letter to be heard: the engine first reports silence for two
  // polls (its audio has not started), then speaking for three. A letter handed to it before
  // that is over would cut the one before off.
  void readOut_data() {
    QTest::addColumn<bool>("clockRunning");
    QTest::newRow("clock stopped: the wait polls") << false;
    QTest::newRow("clock running: the tick polls") << true;
  }
  void readOut() {
    QFETCH(bool, clockRunning);
    Game g;
    g.Open({{"Oko", "OKO"}});
    g.Fill(0);
    g.Fill(2);
    if (clockRunning) g.form->Timer1->start();
    auto& log = recordingEngineLog();
    log.quietPerSay = 2;
    log.speakingPerSay = 3;
    log.cutOff = 0;
    g.Key(vk::Down);
    QCOMPARE(g.h.said(), (QStringList{Name("O"), Name("O")}));
    QCOMPARE(g.h.sounds.played(), (std::vector<PlayedSound>{Waited("empty")}));
    QCOMPARE(log.cutOff, 0);
    QCOMPARE(log.quietAnswers + log.speakingAnswers, 0);  // the last letter heard to its end
    QCOMPARE(g.form->cursorPos, qint16(0));
    QVERIFY(!g.form->letterReadout);
    QVERIFY(!g.form->waitingForSpeech);
  }

  // A second Down while the word is being read does not read it again over the first: the
  // word is heard once, and the read-out's waits still end when the engine falls silent.
  void secondDownReadsTheWordOnce() {
    Game g;
    g.Open({{"Oko", "OKO"}});
    g.Fill(0);
    g.Fill(2);
    g.form->Timer1->start();
    auto& log = recordingEngineLog();
    log.quietPerSay = 1;
    log.speakingPerSay = 2;
    QTimer::singleShot(0, g.form.get(), [&g] { g.Key(vk::Down); });
    g.Key(vk::Down);
    QCOMPARE(g.h.said(), (QStringList{Name("O"), Name("O")}));
    QCOMPARE(g.h.sounds.names(), (QStringList{"empty"}));
    QCOMPARE(log.quietAnswers + log.speakingAnswers, 0);  // the outer's last letter was awaited
    QVERIFY(!g.form->letterReadout);
  }

  void readOutWalksTheMarker() {
    Game g;
    g.Open({{"Oko", "OKO"}});
    g.Fill(0);
    QList<int> cursorAtSound;
    auto previous = hadanka::SetSoundDevice(std::make_unique<ProbingDevice>(
        [&](const QString&) { cursorAtSound << g.form->cursorPos; }));
    g.Key(vk::Down);
    hadanka::SetSoundDevice(std::move(previous));
    QCOMPARE(cursorAtSound, (QList<int>{1, 2}));  // the marker has walked past the letter read
    QCOMPARE(g.h.said(), QStringList{Name("O")});
  }

  void readOutWithoutEngine() {
    Game g(false, false);
    g.Open({{"Oko", "OKO"}});
    g.Fill(1);
    g.form->Timer1->start();
    g.Key(vk::Down);
    QCOMPARE(g.h.sounds.names(), (QStringList{"empty", "empty"}));
    QVERIFY(!g.form->letterReadout);
  }

  void clockText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0LL << "00:00";
    QTest::newRow("75 s") << 75000LL << "01:15";
    QTest::newRow("61 min wraps") << 61 * 60000LL << "01:00";
    QTest::newRow("half below rounds to even") << 1500LL << "00:02";
    QTest::newRow("half above rounds to even") << 2500LL << "00:02";
    QTest::newRow("59.6 s") << 59600LL << "01:00";
    QTest::newRow("negative shows its size") << -75000LL << "01:15";
    QTest::newRow("just below zero") << -400LL << "00:00";
  }
  void clockText() {
    QFETCH(qint64, ms);
    QTEST(hadanka::ClockText(ms), "text");
  }

  void untimedDisplay_data() {
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("shown");
    QTest::newRow("75 seconds") << 75000LL << "01:15";
    QTest::newRow("61 minutes") << 61 * 60000LL << "01:00";
    QTest::newRow("at once") << 200LL << "00:00";
  }
  void untimedDisplay() {
    QFETCH(qint64, elapsedMs);
    Game g;
    g.Open({{"Oko", "OKO"}});
    g.form->Timer1->start();
    g.Tick(elapsedMs);
    QTEST(g.form->lbTime->text(), "shown");
    QTEST(g.form->timeText, "shown");
    QVERIFY(!g.form->gameOver);
    QVERIFY(g.form->Timer1->isActive());
    QVERIFY(g.h.sounds.names().isEmpty());
    g.Key(vk::F7);
    QCOMPARE(g.h.said().last(), QStringLiteral("čas ") + g.form->timeText);
  }

  // A one-minute game ticked every 200 ms: "empty" in each of the last five seconds, then the
  // end. Ticks that come late (the thread was blocked) still end it, at the first tick at or
  // past the end.
  void timedGame_data() {
    QTest::addColumn<qint64>("tickStep");
    QTest::addColumn<qint64>("lateTick");  // a tick at this time after the first gap; 0: none
    QTest::addColumn<int>("warnings");
    QTest::newRow("every 200 ms") << 200LL << 0LL << 5;
    // The second last signalled is still 0 from the window's start: a late zero is not
    // signalled, the end is.
    QTest::newRow("late: 3 s past the end") << 200LL << 63000LL << 0;
    QTest::newRow("late: 2 s before the end") << 200LL << 58000LL << 3;
  }
  void timedGame() {
    QFETCH(qint64, tickStep);
    QFETCH(qint64, lateTick);
    Game g;
    g.Open({{"Zvíře, které štěká", "PES"}}, false, QStringLiteral("00:01:00"));
    g.form->Timer1->start();
    g.Type("p");  // the game ends with the word half typed
    g.Forget();
    qint64 t = 0;
    QString shownAt30;
    const qint64 gapFrom = lateTick ? 50000 : 1 << 30;
    while (!g.form->gameOver && t < 70000) {
      t = t >= gapFrom && t < lateTick ? lateTick : t + tickStep;
      g.Tick(t);
      if (t == 30000) shownAt30 = g.form->lbTime->text();
    }
    QVERIFY(g.form->gameOver);
    QVERIFY2(t >= 59500 || t == lateTick, qPrintable(QString::number(t)));
    QVERIFY(t <= std::max<qint64>(60500, lateTick));
    if (!lateTick) QCOMPARE(shownAt30, QStringLiteral("00:30"));
    QFETCH(int, warnings);
    QStringList expected;
    for (int i = 0; i < warnings; ++i) expected << "empty";
    expected << "starttxt";
    QCOMPARE(g.h.sounds.names(), expected);
    for (const auto& s : g.h.sounds.played()) QVERIFY(s.wait);
    QCOMPARE(g.h.said(), QStringList{"Konec hry, počet bodů  0"});
    QCOMPARE(g.form->lbQuestion->text(), QStringLiteral("Konec hry"));
    QCOMPARE(g.form->lbTime->text(), QStringLiteral("00:00"));
    QVERIFY(!g.form->Timer1->isActive());
    QCOMPARE(g.Cells(), QStringLiteral("P__"));
    g.Forget();
    g.Key(vk::Return);
    QCOMPARE(g.h.sounds.names(), QStringList{"starttxt"});
  }

  // Letters the game put in a cell (a wrong letter's reveal, a hint) have their own colour,
  // which still stands out on black; typed ones keep the yellow.
  void revealedLettersLookDifferent() {
    const QColor typed(255, 255, 192), revealed(128, 224, 255);
    const auto colour = [](const Game& g, int i) {
      return g.form->strCell[i]->palette().color(QPalette::WindowText);
    };
    Game g;
    g.Open({{"Pták", "KOS"}, {"Zvíře", "PES"}});
    g.Type("kx");
    QCOMPARE(g.Cells(), QStringLiteral("KOS"));
    QCOMPARE(colour(g, 0), typed);
    QCOMPARE(colour(g, 1), revealed);
    QCOMPARE(colour(g, 2), revealed);
    QVERIFY(!g.form->CellRevealed(0) && g.form->CellRevealed(1));
    g.Key(vk::Return);
    QCOMPARE(colour(g, 1), typed);  // a new word starts in yellow
    g.Key(vk::Insert);
    int hinted = -1;
    for (int i = 0; i < 3; ++i)
      if (!g.form->CellText(i).isEmpty()) hinted = i;
    QVERIFY(hinted >= 0);
    QCOMPARE(colour(g, hinted), revealed);
  }

  // A screen reader is not told the random letters of the hint's animation: the cell keeps
  // one name while they flash, and is named by its letter when it stays.
  void hintFlashesUnderOneName() {
    Game g;
    g.Open({{"Pták", "KOS"}});
    g.Fill(0);
    g.Fill(1);
    const auto name = [&g] {
      return QAccessible::queryAccessibleInterface(g.form->strCell[2])->text(QAccessible::Name);
    };
    QSet<QString> duringFlash;
    auto previous = hadanka::SetSoundDevice(
        std::make_unique<ProbingDevice>([&](const QString&) { duringFlash << name(); }));
    g.Key(vk::Insert);
    hadanka::SetSoundDevice(std::move(previous));
    QCOMPARE(duringFlash, QSet<QString>{QStringLiteral("prázdné 3")});
    QCOMPARE(name(), QStringLiteral("S 3"));
  }

  void markerLeavesAtTheEnd() {
    Game g;
    g.Open({{"Pták", "KOS"}});
    QVERIFY(g.form->Picture1->isVisible());
    g.Key(vk::Return);
    QVERIFY(g.form->gameOver);
    QVERIFY(!g.form->Picture1->isVisible());
  }

  // A long question is wrapped and made smaller until it fits its panel; a short one keeps
  // the panel's size.
  void longQuestionFits() {
    Game g;
    const QString longQuestion =
        QStringLiteral("Roste na stromě, je červené nebo zelené a dá se z něj upéct štrúdl");
    g.Open({{longQuestion, "JABLKO"}, {"Pták", "KOS"}});
    QLabel* label = g.form->lbQuestion;
    QCOMPARE(label->text(), longQuestion);
    QVERIFY(label->wordWrap());
    QVERIFY(label->font().pointSizeF() < 27.75);
    const QRect needed = QFontMetrics(label->font())
                             .boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                                           Qt::TextWordWrap, longQuestion);
    QVERIFY(needed.height() <= label->contentsRect().height());
    g.Key(vk::Return);
    QCOMPARE(label->font().pointSizeF(), 27.75);
  }

  // A time set in the time window while a game runs applies from the next list: the running
  // game keeps the kind of clock and the end it was opened with.
  void timeSetDuringAGameAppliesFromTheNextList() {
    Game g;
    g.Open({{"Oko", "OKO"}}, false, QStringLiteral("00:02:00"));
    g.Tick(10000);
    QCOMPARE(g.form->lbTime->text(), QStringLiteral("01:50"));
    hadanka::gameTimeSetting = QStringLiteral("00:00:00");
    g.Tick(12000);
    QCOMPARE(g.form->lbTime->text(), QStringLiteral("01:48"));  // still counting down

    g.Open({{"Oko", "OKO"}});  // an untimed game, opened at 12 s
    hadanka::gameTimeSetting = QStringLiteral("00:05:00");
    g.Tick(200000);
    QVERIFY(!g.form->gameOver);
    QVERIFY(g.h.said().isEmpty());
    QCOMPARE(g.form->lbTime->text(), QStringLiteral("03:08"));  // the time since opening
  }

  // A longer list in random order, many times over: every game asks all its words.
  void randomOrderNeverLosesAWord() {
    Game g;
    Entries seven;
    for (int i = 0; i < 7; ++i) seven << qMakePair(QString::number(i + 1), QStringLiteral("A"));
    for (int game = 0; game < 40; ++game) {
      g.clock->Advance(3);
      g.Open(seven, true);
      int asked = 1;
      while (!g.form->gameOver && asked < 20) {
        g.Key(vk::Return);
        if (!g.form->gameOver) ++asked;
      }
      QCOMPARE(asked, 7);
    }
  }
};

QTEST_MAIN(PlayTest)
#include "PlayTest.moc"
