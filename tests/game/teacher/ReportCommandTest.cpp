// SPDX-License-Identifier: GPL-3.0-or-later
// `hadanka --report` as a teacher runs it: every log it cannot read and every page it cannot
// write is refused at once with the reason in Czech and a non-zero exit (a missing log, a FIFO,
// the zero device, a folder or a full disk in place of the page); a class's logs are found in
// their homes and named after their owners or as the teacher says; the records the game could
// not save are counted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>

#include "game/teacher/Report.h"
#include "game/teacher/ResultsLog.h"
#include "tests/game/teacher/FullDisk.h"

// QStrings shown as text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

struct Outcome {
  int status = -1;
  QString out;  // standard output and error together
};

// Runs the command in this process with its output caught.
Outcome Report(const QStringList& arguments) {
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* caught = std::tmpfile();
  const int out = ::dup(1), err = ::dup(2);
  ::dup2(::fileno(caught), 1);
  ::dup2(::fileno(caught), 2);
  Outcome r;
  r.status = hadanka::RunReportCommand(arguments);
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  std::rewind(caught);
  QByteArray bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, caught)) > 0;)
    bytes.append(buffer, static_cast<qsizetype>(n));
  std::fclose(caught);
  r.out = QString::fromUtf8(bytes);
  return r;
}

hadanka::WordResult Word(const QString& answer, int day) {
  hadanka::WordResult r;
  r.gameStart = QDateTime(QDate(2026, 12, day), QTime(9, 0));
  r.time = r.gameStart.addSecs(20);
  r.list = QStringLiteral("barvy.txt");
  r.question = QStringLiteral("Otázka");
  r.answer = answer;
  r.result = hadanka::outcome::kFirstTry;
  r.points = 3;
  return r;
}

QString ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ::setenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))), 1);
    log = dir.filePath(QStringLiteral("vysledky.csv"));
    ASSERT_TRUE(hadanka::AppendWordResults(
        log, {Word(QStringLiteral("PES"), 14), Word(QStringLiteral("KOČKA"), 15)}));
    page = dir.filePath(QStringLiteral("zprava.html"));
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QTemporaryDir dir;
  QString log, page;
};

}  // namespace

TEST_F(ReportCommand, WhatCannotBeReadOrWrittenIsRefusedWithItsReason) {
  ::mkfifo(QFile::encodeName(Path("fifo.csv")).constData(), 0600);
  QDir().mkpath(Path("slozka.html"));
  hadanka::testing::FullDisk full;
  struct Case {
    QStringList arguments;
    QString message;
    std::function<void()> before = [] {};
  };
  const std::vector<Case> cases = {
      {{QStringLiteral("--log"), Path("chybi.csv")},
       QStringLiteral("hadanka --report: soubor %1 neexistuje").arg(Path("chybi.csv"))},
      {{QStringLiteral("--log"), Path("fifo.csv")},
       QStringLiteral("hadanka --report: %1 není obyčejný soubor").arg(Path("fifo.csv"))},
      {{QStringLiteral("--log"), QStringLiteral("/dev/zero")},
       QStringLiteral("hadanka --report: /dev/zero není obyčejný soubor")},
      {{QStringLiteral("--log"), QStringLiteral("Jana=") + Path("chybi.csv")},
       QStringLiteral("hadanka --report: soubor %1 neexistuje").arg(Path("chybi.csv"))},
      {{QStringLiteral("--log"), log, QStringLiteral("-o"), Path("slozka.html")},
       QStringLiteral("hadanka --report: stránku %1 nelze zapsat: na místě souboru je složka")
           .arg(Path("slozka.html"))},
      {{QStringLiteral("--log"), log, QStringLiteral("-o"), full.FilePath("zprava.html")},
       QStringLiteral("hadanka --report: stránku %1 nelze zapsat: %2")
           .arg(full.FilePath("zprava.html"), full.Reason()),
       [&] { full.Fill(1000); }},
  };
  for (const Case& c : cases) {
    c.before();
    QElapsedTimer clock;
    clock.start();
    const Outcome r = Report(c.arguments);
    full.Free();
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_EQ(r.out, c.message + u'\n');
    EXPECT_LT(clock.elapsed(), 5000) << c.message.toStdString();  // never waits on a FIFO
  }
  EXPECT_FALSE(QFile::exists(full.FilePath(QStringLiteral("zprava.html"))));
}

TEST_F(ReportCommand, NoGameYetIsAnEmptyReport) {
  const Outcome r = Report({QStringLiteral("-o"), page});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("Zpráva: %1 (0 záznamů z ").arg(page)));
  EXPECT_TRUE(ReadAll(page).contains(QStringLiteral("Zatím tu nejsou žádné výsledky")));
}

TEST_F(ReportCommand, AClassIsFoundInItsHomesAndNamed) {
  const QString homes = Path("home");
  const auto home = [&](const char* pupil, const std::vector<hadanka::WordResult>& records) {
    const QString path = homes + u'/' + QString::fromLatin1(pupil) +
                         QStringLiteral("/.local/share/hadanka/vysledky.csv");
    EXPECT_TRUE(hadanka::AppendWordResults(path, records));
    return path;
  };
  home("novak", {Word(QStringLiteral("PES"), 14)});
  const QString other =
      home("svoboda", {Word(QStringLiteral("MYŠ"), 14), Word(QStringLiteral("LES"), 15)});
  // Owned by a user this machine does not know; the first home stays the test's own.
  ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 54321, 54321), 0);
  QFile::link(homes, homes + QStringLiteral("/novak/smycka"));  // a loop the search skips
  // A record the game kept aside for the first pupil, missing from the log.
  ASSERT_TRUE(hadanka::AppendWordResult(
      homes + QStringLiteral("/novak/.local/share/hadanka/vysledky-neulozene.csv"),
      Word(QStringLiteral("KOČKA"), 15)));

  const Outcome r = Report({QStringLiteral("--log"), homes, QStringLiteral("--log"),
                            QStringLiteral("Jana Nová=") + log, QStringLiteral("-o"), page});
  ASSERT_EQ(r.status, 0) << r.out.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("Zpráva: %1 (5 záznamů, 3 žáci)\n"
                                  "Neuložené výsledky: 1 záznam, jsou v závěru zprávy\n")
                       .arg(page));
  const QString html = ReadAll(page);
  EXPECT_TRUE(html.contains(QStringLiteral("Po žácích")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td>Jana Nová</td><td class=\"n\">2</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td>uživatel 54321</td><td class=\"n\">2</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral("3 žáci, 5 her, 5 slov")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td>KOČKA</td><td>napoprvé</td>")));
}

TEST_F(ReportCommand, TheLogKeepsTheRuleIdAndThePageItsName) {
  hadanka::WordResult hinted = Word(QStringLiteral("ČIŽ"), 16);
  hinted.rule = QStringLiteral("mekka-souhlaska");
  hinted.secondTryRight = true;
  ASSERT_TRUE(hadanka::AppendWordResult(log, hinted));
  // The column other tools read holds the id, as before.
  EXPECT_TRUE(ReadAll(log).contains(QStringLiteral(";mekka-souhlaska;ano")));

  const Outcome r = Report({QStringLiteral("--log"), log, QStringLiteral("-o"), page});
  ASSERT_EQ(r.status, 0) << r.out.toStdString();
  const QString html = ReadAll(page);
  EXPECT_TRUE(
      html.contains(QStringLiteral("<td>barvy.txt</td><td>měkké i po měkké souhlásce</td>")));
  EXPECT_FALSE(html.contains(QStringLiteral("mekka-souhlaska")));
}
