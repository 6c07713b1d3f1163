// SPDX-License-Identifier: GPL-3.0-or-later
// The results log: records survive the trip through CSV (commas, quotes, line breaks, text
// that looks like a formula), a half-written record never spoils the next, a game played in
// the window leaves one record per word as it went, and a game killed in the middle of a word
// leaves every earlier record intact. A log that cannot be written (a link, a FIFO, a folder,
// a full disk) is never written through and never holds the game: the game says so once, the
// records wait for the disk and are kept beside the log, and none is lost at the end.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/play/Clock.h"
#include "game/speech/Module1.h"
#include "game/teacher/Report.h"
#include "game/teacher/ResultsLog.h"
#include "game/wordlist/WordList.h"
#include "platform/files/InputFile.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"
#include "tests/game/teacher/FullDisk.h"

using hadanka::Form1;
using hadanka::WordResult;
namespace outcome = hadanka::outcome;

namespace {

// The manual clock starts here and moves only by Advance, so start times and durations in the log
// can be compared exactly.
const QDateTime kStart(QDate(2026, 12, 1), QTime(8, 0, 0));
// The tests count on this order of words. The answers have 4, 3, 5 and 5 letters, which the
// expected letter counts and points follow from.
const QByteArray kList =
    "Barva sněhu;bílá\nKdo štěká;pes\nKdo mňouká;kočka\nKdo dává mléko;kráva\n";

// Fills in each field that Compare checks; the record's time is 65 seconds after the start,
// 08:01:05.
WordResult Sample(const QString& question) {
  WordResult r;
  r.gameStart = kStart;
  r.time = kStart.addSecs(65);
  r.list = QStringLiteral("zvířata.txt");
  r.question = question;
  r.answer = QStringLiteral("KOČKA");
  r.lettersRight = 2;
  r.lettersWrong = 1;
  r.typedWrong = QStringLiteral("Y");
  r.expected = QStringLiteral("I");
  r.hints = 1;
  r.points = 3;
  r.seconds = 12.5;
  r.result = outcome::kWrong;
  r.endedByClock = true;
  return r;
}

// Compares field by field, so a failure names the field. A failed QCOMPARE returns from this
// function only: the calling test is marked as failed but runs on.
void Compare(const WordResult& a, const WordResult& b) {
  QCOMPARE(a.gameStart, b.gameStart);
  QCOMPARE(a.time, b.time);
  QCOMPARE(a.list, b.list);
  QCOMPARE(a.question, b.question);
  QCOMPARE(a.answer, b.answer);
  QCOMPARE(a.lettersRight, b.lettersRight);
  QCOMPARE(a.lettersWrong, b.lettersWrong);
  QCOMPARE(a.typedWrong, b.typedWrong);
  QCOMPARE(a.expected, b.expected);
  QCOMPARE(a.hints, b.hints);
  QCOMPARE(a.points, b.points);
  QCOMPARE(a.seconds, b.seconds);
  QCOMPARE(a.result, b.result);
  QCOMPARE(a.endedByClock, b.endedByClock);
}

// Writes a list file into dir and returns its path.
QString WriteList(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

// The file's bytes; nothing for anything but a regular file (a FIFO is not waited on).
QByteArray ReadAll(const QString& path) {
  return QByteArray::fromStdString(
      platform::files::readInputFile(QFile::encodeName(path).toStdString(), 1 << 20).bytes);
}

// The file's immutable flag (chattr +i), where the file system has one and this process may
// set it (root).
bool SetImmutable(const QString& path, bool on) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}
bool IsImmutable(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return got && (flags & FS_IMMUTABLE_FL) != 0;
}

// A window over a clock that stands still, whose list chooser picks `list` and whose log
// goes to `log`.
struct Window {
  Window(const QString& list, const QString& log) {
    auto manual = std::make_unique<hadanka::ManualClock>(kStart);
    // Taken before the move below, which leaves manual empty. The pointer is good only while this
    // clock stays installed, that is until the destructor puts the old one back.
    clock = manual.get();
    previousClock = hadanka::SetClock(std::move(manual));
    // Stands in for the chooser window: it only sets the global path. The list is captured by
    // value because the function outlives the constructor's arguments.
    previousChooser = hadanka::SetListChooser([list](QWidget*) { hadanka::wordListPath = list; });
    form = std::make_unique<Form1>();
    // Set before a game is opened, so its records go to the test's own folder.
    form->results.SetLogPath(log);
    form->show();
  }
  // The form goes first, while the clock and chooser it was made under are still installed. The
  // path and the time setting are globals and would otherwise carry over into the next test.
  ~Window() {
    form.reset();
    hadanka::SetListChooser(std::move(previousChooser));
    hadanka::SetClock(std::move(previousClock));
    hadanka::wordListPath.clear();
    hadanka::gameTimeSetting = QStringLiteral("00:00:00");
  }
  // Hands each character's cp1250 code straight to the key handler, so no focus or event loop is
  // involved. The text may hold only characters which have such a code.
  void Type(const QString& text) {
    for (QChar c : text) form->Form_KeyPress(*platform::text::cp1250Code(c.unicode()));
  }
  // Declared first, so it is made before the other members and destroyed after them.
  hadanka::testing::GameHarness harness;
  std::unique_ptr<hadanka::Clock> previousClock;
  hadanka::ListChooser previousChooser;
  hadanka::ManualClock* clock = nullptr;
  std::unique_ptr<Form1> form;
};

}  // namespace

class ResultsLogTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the trip twice: one raw row through CsvLine and ParseCsv, where two fields come back
  // changed, then a whole record through the log file, which must come back exactly as it was.
  void fieldsSurviveTheTripThroughCsv() {
    const QStringList fields = {QStringLiteral("a,b"),
                                QStringLiteral("řekl \"ahoj\""),
                                QStringLiteral("dva\nřádky"),
                                QStringLiteral("=1+1"),
                                QStringLiteral("-3"),
                                QStringLiteral(" mezera "),
                                QString()};
    const auto rows = hadanka::ParseCsv(QString::fromUtf8(hadanka::CsvLine(fields)));
    QCOMPARE(rows.size(), std::size_t{1});
    QStringList expected = fields;
    expected[2] = QStringLiteral("dva řádky");  // a record is one line
    expected[3] = QStringLiteral("'=1+1");      // kept as text for the spreadsheet
    QCOMPARE(rows[0], expected);

    QTemporaryDir dir;
    // The folders a and b do not exist yet, so the append has to make them.
    const QString log = dir.filePath(QStringLiteral("a/b/vysledky.csv"));
    QVERIFY(hadanka::AppendWordResult(log, Sample(QStringLiteral("=SUM(A1), \"řekl\" kdo"))));
    const auto records = hadanka::ReadResultsLog(ReadAll(log));
    QCOMPARE(records.size(), std::size_t{1});
    // The question begins with an equals sign, yet it returns without an added apostrophe: reading
    // the log undoes what protects the text in a spreadsheet.
    Compare(records[0], Sample(QStringLiteral("=SUM(A1), \"řekl\" kdo")));
  }

  void theHeaderComesOnceAndAHalfRecordSpoilsNothing() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    QVERIFY(hadanka::AppendWordResult(log, Sample(QStringLiteral("první"))));
    // A power cut in the middle of the next record.
    {
      QFile f(log);
      QVERIFY(f.open(QIODevice::Append));
      // The fragment stops inside an open quote and has no line end, so a plain append would
      // continue the quoted field and swallow the next record.
      f.write("2026-12-01 08:00:00,2026-12-01 08:01:05,zvířata.txt,\"pol");
    }
    QVERIFY(hadanka::AppendWordResult(log, Sample(QStringLiteral("třetí"))));
    const QByteArray bytes = ReadAll(log);
    // The file begins with the UTF-8 byte order mark, then the header line.
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF" + hadanka::CsvLine(hadanka::ResultsLogHeader()) + "\n"));
    QCOMPARE(bytes.count(hadanka::CsvLine(hadanka::ResultsLogHeader())), 1);
    const auto records = hadanka::ReadResultsLog(bytes);
    // The fragment is dropped and the whole records on both sides of it remain.
    QCOMPARE(records.size(), std::size_t{2});
    QCOMPARE(records[0].question, QStringLiteral("první"));
    QCOMPARE(records[1].question, QStringLiteral("třetí"));
  }

  void oneRecordALineAndOlderLogsStillRead() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    // A log of an older version: commas, a decimal point, no rule columns, and the empty line
    // it left before every record.
    {
      QFile f(log);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("\xEF\xBB\xBF") +
              QStringLiteral("Začátek hry,Datum a čas\n\n"
                             "2026-12-01 08:00:00,2026-12-01 08:01:05,zvířata.txt,Kdo,PES,3,0,,,0,"
                             "3,12.5,napoprvé,ne\n\n")
                  .toUtf8());
    }
    WordResult ruled = Sample(QStringLiteral("nové"));
    ruled.rule = QStringLiteral("tvrda-y");
    ruled.secondTryRight = true;
    const qsizetype old = ReadAll(log).size();
    QVERIFY(hadanka::AppendWordResult(log, ruled));
    QVERIFY(hadanka::AppendWordResult(log, Sample(QStringLiteral("další"))));
    const QByteArray bytes = ReadAll(log);
    QCOMPARE(bytes.mid(old).count('\n'), 2);             // a line each, no empty line
    QVERIFY(bytes.endsWith(";\"12,5\";chyba;ano;;\n"));  // decimal comma, no rule
    const auto r = hadanka::ReadResultsLog(bytes);
    QCOMPARE(r.size(), std::size_t{3});
    QCOMPARE(r[0].answer, QStringLiteral("PES"));
    QCOMPARE(r[0].seconds, 12.5);
    QVERIFY(r[0].rule.isEmpty() && !r[0].secondTryRight);
    Compare(r[1], ruled);
    QCOMPARE(r[1].rule, QStringLiteral("tvrda-y"));
    QCOMPARE(r[1].secondTryRight, std::optional<bool>(true));
    QVERIFY(!r[2].secondTryRight);
  }

  void aLogOfAnOlderVersionIsRewrittenBeforeTheGameAddsToIt() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    const QByteArray older =
        QByteArray("\xEF\xBB\xBF") +
        hadanka::CsvLine(hadanka::ResultsLogHeader().mid(0, 14), u',') + "\n\n" +
        QStringLiteral(
            "2026-12-01 08:00:00,2026-12-01 08:01:05,zvířata.txt,\"Kdo, co\",PES,3,0,,,"
            "0,3,12.5,napoprvé,ne\n2026-12-01 08:00:00,2026-12-01 08:0")
            .toUtf8() +
        "\n";
    {
      QFile f(log);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(older);
      f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
      hadanka::WordTracker tracker;
      tracker.SetLogPath(log);
      tracker.StartGame(QStringLiteral("zvířata.txt"));
      tracker.StartWord(QStringLiteral("Otázka"), QStringLiteral("KOČKA"));
      tracker.FinishWord(outcome::kFirstTry, 5);
    }
    const QByteArray bytes = ReadAll(log);
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF" + hadanka::CsvLine(hadanka::ResultsLogHeader()) + "\n"));
    QVERIFY(bytes.contains(
        QStringLiteral(";\"Kdo, co\";PES;3;0;;;0;3;\"12,5\";napoprvé;ne;;\n").toUtf8()));
    QVERIFY(bytes.contains("\n2026-12-01 08:00:00,2026-12-01 08:0\n"));  // kept as it was
    const auto r = hadanka::ReadResultsLog(bytes);
    QCOMPARE(r.size(), std::size_t{2});
    QCOMPARE(r[0].seconds, 12.5);
    QCOMPARE(r[1].answer, QStringLiteral("KOČKA"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(log).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);  // the log's own permissions
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no leftovers
  }

  void aLogThatCannotBeWrittenIsNeverWrittenThrough() {
    QTemporaryDir dir;
    const QByteArray mine = "the user's own file\n";
    const QString other = WriteList(dir, QStringLiteral("moje.txt"), mine);
    struct Case {
      const char* name;
      std::function<QString()> make;  // makes the log's path, returns it
      QString reason;
    };
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    hadanka::testing::FullDisk full;
    const std::vector<Case> cases = {
        {"a link to another file",
         [&] {
           QFile::link(other, path("link.csv"));
           return path("link.csv");
         },
         QStringLiteral("soubor s výsledky je symbolický odkaz")},
        {"a FIFO",
         [&] {
           ::mkfifo(QFile::encodeName(path("fifo.csv")).constData(), 0600);
           return path("fifo.csv");
         },
         QStringLiteral("na místě souboru s výsledky není obyčejný soubor")},
        {"a folder",
         [&] {
           QDir().mkpath(path("folder.csv"));
           return path("folder.csv");
         },
         QStringLiteral("na místě souboru s výsledky je složka")},
        {"an immutable file",
         [&] {
           const QString log = path("immutable.csv");
           hadanka::AppendWordResult(log, Sample(QStringLiteral("první")));
           SetImmutable(log, true);
           return log;
         },
         QStringLiteral("soubor je chráněn proti změnám")},
        {"a full disk",
         [&] {
           const QString log = full.FilePath(QStringLiteral("vysledky.csv"));
           hadanka::AppendWordResult(log, Sample(QStringLiteral("první")));
           full.Fill(QFileInfo(log).size() + 20);
           return log;
         },
         full.Reason()},
    };
    const auto mutableAgain = qScopeGuard([&] { SetImmutable(path("immutable.csv"), false); });
    for (const Case& c : cases) {
      const QString log = c.make();
      if (QString::fromLatin1(c.name) == QLatin1String("an immutable file") && !IsImmutable(log)) {
        qInfo("this file system keeps no immutable flag: that case is left out");
        continue;
      }
      const QByteArray before = ReadAll(log);
      QString reason;
      QElapsedTimer clock;
      clock.start();
      // Longer than a page: a full disk has no room left in the file's last one.
      QVERIFY2(!hadanka::AppendWordResult(log, Sample(QString(6000, u'x')), &reason), c.name);
      QVERIFY2(clock.elapsed() < 1000, c.name);  // never waits for a reader
      QCOMPARE(reason, c.reason);
      QCOMPARE(ReadAll(log), before);  // nothing half-written is left
    }
    QCOMPARE(ReadAll(other), mine);
    QVERIFY(QFileInfo(path("link.csv")).isSymLink());
    QCOMPARE(hadanka::UnsavedResultsNotice(QStringLiteral("na disku není místo")),
             QStringLiteral("Výsledky se nedají uložit: na disku není místo"));
  }

  void theGameIsToldOnceAndNoRecordIsLost() {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    QDir().mkpath(log);  // a folder in its place
    QObject window;
    QStringList notices;
    std::vector<QString> words;
    {
      hadanka::WordTracker tracker;
      tracker.SetLogPath(log);
      tracker.SetFailureNotice(&window, [&](const QString& text) { notices << text; });
      tracker.StartGame(QStringLiteral("zvířata.txt"));
      const auto play = [&](const QString& word) {
        tracker.StartWord(QStringLiteral("Otázka"), word);
        tracker.FinishWord(outcome::kFirstTry, 3);
        words.push_back(word);
      };
      play(QStringLiteral("PES"));
      play(QStringLiteral("KOČKA"));
      QVERIFY(tracker.Drain());
      QCoreApplication::processEvents();
      QCOMPARE(notices, QStringList{QStringLiteral(
                            "Výsledky se nedají uložit: na místě souboru s výsledky je složka")});
      // Kept beside the log for the teacher, as they were lost so far.
      const auto side = hadanka::ReadResultsLog(ReadAll(hadanka::UnsavedResultsPath(log)));
      QCOMPARE(side.size(), std::size_t{2});
      QCOMPARE(hadanka::UnsavedResultsPath(log),
               dir.filePath(QStringLiteral("vysledky-neulozene.csv")));

      // The disk comes back: the records kept go in first, in order.
      QVERIFY(QDir(log).removeRecursively());
      play(QStringLiteral("KRÁVA"));
      QVERIFY(tracker.Drain());
      // Many records at the end are written before the tracker is gone.
      for (int i = 0; i < 200; ++i) play(QStringLiteral("SLOVO%1").arg(i));
    }
    QCoreApplication::processEvents();
    QCOMPARE(notices.size(), 1);
    const auto r = hadanka::ReadResultsLog(ReadAll(log));
    QCOMPARE(r.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) QCOMPARE(r[i].answer, words[i]);
    // Nothing is missing from the log any more.
    QVERIFY(hadanka::UnsavedRecords(
                r, hadanka::ReadResultsLog(ReadAll(hadanka::UnsavedResultsPath(log))))
                .empty());
  }

  void theWindowSaysItAndPlaysOn() {
    QTemporaryDir dir;
    const QString list = WriteList(dir, QStringLiteral("zvířata.txt"), kList);
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    ::mkfifo(QFile::encodeName(log).constData(), 0600);  // once froze the game
    Window w(list, log);
    Form1& f = *w.form;
    f.pictOpen_Click();
    w.Type(QStringLiteral("bila"));
    QVERIFY(f.results.Drain());
    QCoreApplication::processEvents();
    const QString notice = QStringLiteral(
        "Výsledky se nedají uložit: na místě souboru s výsledky není obyčejný soubor");
    // Shown in the question's place, in the game's own light blue, for a while.
    QCOMPARE(f.lbQuestion->text(), notice);
    QCOMPARE(f.lbQuestion->palette().color(QPalette::WindowText), hadanka::kRevealedColour);
    QVERIFY(f.noticeTimer && f.noticeTimer->isActive() && f.noticeTimer->isSingleShot());
    QCOMPARE(f.noticeTimer->interval(), Form1::kNoticeMs);
    // Then the question is back, to be read again before the next word.
    f.noticeTimer->setInterval(0);  // the time is over now rather than in 10 s
    QTRY_COMPARE(f.lbQuestion->text(), QStringLiteral("Barva sněhu"));
    QCOMPARE(f.lbQuestion->palette().color(QPalette::WindowText), hadanka::kLetterColour);
    f.pictNextWord_Click();
    w.Type(QStringLiteral("pes"));
    QVERIFY(f.results.Drain());
    QCoreApplication::processEvents();
    QCOMPARE(w.harness.said().count(notice), 1);
    QCOMPARE(f.score, 7);
  }

  // A word given up with Enter: its record fails just as the next question shows. The notice
  // takes the panel, and Up (read the question) brings the question back at once.
  void theQuestionIsBackWhenThePupilAsks() {
    QTemporaryDir dir;
    const QString list = WriteList(dir, QStringLiteral("zvířata.txt"), kList);
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    QDir().mkpath(log);  // a folder in its place
    Window w(list, log);
    Form1& f = *w.form;
    f.pictOpen_Click();
    f.pictNextWord_Click();
    QVERIFY(f.results.Drain());
    QCoreApplication::processEvents();
    const QString notice =
        QStringLiteral("Výsledky se nedají uložit: na místě souboru s výsledky je složka");
    QCOMPARE(f.lbQuestion->text(), notice);
    QVERIFY(f.noticeTimer && f.noticeTimer->isActive());
    f.Form_KeyDown(hadanka::vk::Up, 0);
    QCOMPARE(f.lbQuestion->text(), QStringLiteral("Kdo štěká"));
    QCOMPARE(f.lbQuestion->palette().color(QPalette::WindowText), hadanka::kLetterColour);
    QVERIFY(w.harness.said().contains(QStringLiteral("Kdo štěká,  3")));
    // The timer's end leaves the question as it is; the notice was said once.
    f.noticeTimer->setInterval(0);
    QTest::qWait(20);
    QCOMPARE(f.lbQuestion->text(), QStringLiteral("Kdo štěká"));
    QCOMPARE(w.harness.said().count(notice), 1);
  }

  void aGameLeavesOneRecordPerWord() {
    QTemporaryDir dir;
    const QString list = WriteList(dir, QStringLiteral("zvířata.txt"), kList);
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    Window w(list, log);
    Form1& f = *w.form;
    f.pictOpen_Click();
    w.clock->Advance(4000);
    w.Type(QStringLiteral("bila"));  // right at the first try: 4 points
    f.pictNextWord_Click();
    w.clock->Advance(3000);
    w.Type(QStringLiteral("py"));  // one right, then y for E
    f.pictNextWord_Click();
    f.pictNextLetter_Click();  // a hint, then the rest typed
    for (int i = 0; i < f.wordLength; ++i)
      if (f.CellText(i).isEmpty()) {
        f.cursorPos = static_cast<qint16>(i);
        w.Type(QString(f.cellLetters[i]));
      }
    f.pictNextWord_Click();  // "kráva" is shown, then left
    w.clock->Advance(2000);
    f.pictNextWord_Click();  // the list is used up: the game ends
    QVERIFY(f.gameOver);
    QVERIFY(f.results.Drain());

    const auto r = hadanka::ReadResultsLog(ReadAll(log));
    QCOMPARE(r.size(), std::size_t{4});
    for (const WordResult& x : r) {
      QCOMPARE(x.list, QStringLiteral("zvířata.txt"));
      QCOMPARE(x.gameStart, kStart);
      QVERIFY(!x.endedByClock);
    }
    QCOMPARE(r[0].answer, QStringLiteral("BÍLÁ"));
    QCOMPARE(r[0].result, outcome::kFirstTry);
    QCOMPARE(r[0].lettersRight, 4);
    QCOMPARE(r[0].points, 4);
    QCOMPARE(r[0].seconds, 4.0);
    QCOMPARE(r[1].result, outcome::kWrong);
    QCOMPARE(r[1].lettersRight, 1);
    QCOMPARE(r[1].lettersWrong, 1);
    QCOMPARE(r[1].typedWrong, QStringLiteral("Y"));
    QCOMPARE(r[1].expected, QStringLiteral("E"));
    QCOMPARE(r[1].points, 0);
    QCOMPARE(r[2].result, outcome::kWithHints);
    QCOMPARE(r[2].hints, 1);
    QCOMPARE(r[2].lettersRight, 4);
    QCOMPARE(r[2].points, 4);
    QCOMPARE(r[3].answer, QStringLiteral("KRÁVA"));
    QCOMPARE(r[3].result, outcome::kUnfinished);
    QCOMPARE(r[3].seconds, 2.0);
  }

  void theWordTheClockCutsOffIsMarked() {
    QTemporaryDir dir;
    const QString list = WriteList(dir, QStringLiteral("časovka.txt"), "*t:00:10\n" + kList);
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    Window w(list, log);
    Form1& f = *w.form;
    f.pictOpen_Click();
    w.Type(QStringLiteral("bila"));
    f.pictNextWord_Click();
    w.Type(QStringLiteral("p"));
    w.clock->Advance(10000);
    f.Timer1_Timer();
    QVERIFY(f.gameOver);
    QVERIFY(f.results.Drain());
    const auto r = hadanka::ReadResultsLog(ReadAll(log));
    QCOMPARE(r.size(), std::size_t{2});
    QVERIFY(!r[0].endedByClock);
    QCOMPARE(r[1].result, outcome::kUnfinished);
    QCOMPARE(r[1].lettersRight, 1);
    QVERIFY(r[1].endedByClock);
  }

  // Runs this same program again as a separate process, which plays through PlayAndDie and kills
  // itself; the log it leaves is read here.
  void aGameKilledInTheMiddleOfAWordKeepsEveryEarlierRecord() {
    QTemporaryDir dir;
    const QString list = WriteList(dir, QStringLiteral("zvířata.txt"), kList);
    const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
    QProcess player;
    player.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--play-and-die"), list, log});
    QVERIFY(player.waitForFinished(60000));
    // A crash exit shows that the player really was killed and did not return from PlayAndDie.
    QCOMPARE(player.exitStatus(), QProcess::CrashExit);
    const QByteArray bytes = ReadAll(log);
    // Ending in a line break means that nothing of the fourth word, begun with one letter, reached
    // the file.
    QVERIFY(bytes.endsWith('\n'));
    const auto r = hadanka::ReadResultsLog(bytes);
    QCOMPARE(r.size(), std::size_t{3});
    for (int i = 0; i < 3; ++i) QCOMPARE(r[static_cast<std::size_t>(i)].result, outcome::kFirstTry);
    QCOMPARE(r[2].answer, QStringLiteral("KOČKA"));
  }
};

// The player of the kill test: three words typed right, a letter of the fourth, then killed
// as a power cut or a crash would stop it.
static int PlayAndDie(const QString& list, const QString& log) {
  Window w(list, log);
  Form1& f = *w.form;
  f.pictOpen_Click();
  for (const char* word : {"bila", "pes", "kocka"}) {
    w.Type(QString::fromLatin1(word));
    f.pictNextWord_Click();
  }
  w.Type(QStringLiteral("k"));
  // The records go in on the writer's thread within milliseconds; the kill comes after that.
  f.results.Drain();
  std::raise(SIGKILL);
  return 0;
}

// Written out instead of QTEST_MAIN because the player's arguments must be handled before
// QTest::qExec, which would take them for its own options. Both ways need the QApplication, as
// both show windows.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--play-and-die")
    return PlayAndDie(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  ResultsLogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ResultsLogTest.moc"
