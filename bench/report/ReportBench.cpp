// SPDX-License-Identifier: GPL-3.0-or-later
// How long `hadanka --report --log HOMES` takes for a class over a school year: PUPILS homes
// (default 30), each with a log of 40 weeks × 3 games × 20 words (2,400 records, a rule and a
// second try on some), searched for, read, and made into one page. Prints the median and the
// slowest of REPETITIONS runs (default 5), the stages of one run, and the page's size.
//
// usage: bench_report [PUPILS [REPETITIONS]]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/play/SpellingHints.h"
#include "game/teacher/Report.h"
#include "game/teacher/ResultsLog.h"

namespace {

constexpr int kWeeks = 40, kGamesPerWeek = 3, kWordsPerGame = 20;

// Seeding with the pupil number makes each pupil's log the same on every run, so timings stay
// comparable. The order of the draws matters too: adding or moving one shifts all the values drawn
// after it, and wrong answers draw two more numbers than the others.
std::vector<hadanka::WordResult> SchoolYear(int pupil) {
  static const char* const kWords[] = {"KOČKA", "PES",  "MYŠ",   "BYLINA", "VYDRA",
                                       "DŮM",   "ÚKOL", "LÍSKA", "SMRK",   "ŽÁBA"};
  using hadanka::spelling::Rule;
  static const Rule kRules[] = {Rule::HardConsonant, Rule::SoftConsonant, Rule::ListedWord,
                                Rule::RingU};
  QRandomGenerator random(static_cast<quint32>(pupil + 1));
  std::vector<hadanka::WordResult> records;
  const QDate start(2026, 9, 1);
  for (int week = 0; week < kWeeks; ++week)
    for (int game = 0; game < kGamesPerWeek; ++game) {
      // Games fall on days 0, 2 and 4 of each week, so week 39, game 2 is day 277, 5 June 2027.
      // The hour spreads pupils over 8:00 to 12:00; pupil 7 plays at 10:00.
      const QDateTime begin(start.addDays(7 * week + 2 * game), QTime(8 + pupil % 5, 0));
      const QString list =
          game == 2 ? QStringLiteral("vyjmenovaná.txt") : QStringLiteral("zvířata.txt");
      for (int w = 0; w < kWordsPerGame; ++w) {
        hadanka::WordResult r;
        r.gameStart = begin;
        // Words end 15 seconds apart, the last one 300 seconds after the start, so times rise
        // within a game and never reach the next one.
        r.time = begin.addSecs(15 * (w + 1));
        r.list = list;
        r.answer = QString::fromUtf8(kWords[random.bounded(10)]);
        r.question = QStringLiteral("Otázka na ") + r.answer;
        r.seconds = 5 + random.bounded(100) / 10.0;
        // One roll of 0 to 9 settles result, points and mistake together: 0 to 5 is a first try, 6
        // and 7 need hints, 8 and 9 are wrong, about 60, 20 and 20 percent.
        const int roll = static_cast<int>(random.bounded(10));
        r.result = roll < 6   ? hadanka::outcome::kFirstTry
                   : roll < 8 ? hadanka::outcome::kWithHints
                              : hadanka::outcome::kWrong;
        r.points = roll < 8 ? static_cast<int>(r.answer.size()) : 0;
        r.lettersRight = static_cast<int>(r.answer.size());
        if (roll >= 8) {
          r.typedWrong = QStringLiteral("Y");
          r.expected = QStringLiteral("I");
          const std::string_view id = hadanka::spelling::RuleId(kRules[random.bounded(4)]);
          // The length is passed along because a string_view need not end in a null character.
          r.rule = QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
          r.secondTryRight = random.bounded(2) == 0;
        }
        records.push_back(r);
      }
    }
  return records;
}

// Takes a copy, so the caller's timings keep their order. For an even count it gives the upper of
// the two middle values: the third smallest of four.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int pupils = argc > 1 ? std::atoi(argv[1]) : 30;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  // Deletes the logs and the page when main returns, on the error paths as well.
  QTemporaryDir dir;
  const QString homes = dir.filePath(QStringLiteral("home"));
  qint64 logBytes = 0;
  std::vector<hadanka::PupilLog> logs;
  for (int p = 0; p < pupils; ++p) {
    const QString log =
        QStringLiteral("%1/zak%2/.local/share/hadanka/vysledky.csv").arg(homes).arg(p);
    auto records = SchoolYear(p);
    // Must come before the records are moved into logs below, which leaves this vector without
    // them.
    if (!hadanka::AppendWordResults(log, records)) {
      std::fprintf(stderr, "bench_report: cannot write %s\n", qPrintable(log));
      return 1;
    }
    logBytes += QFileInfo(log).size();
    logs.push_back({QStringLiteral("Žák %1").arg(p), std::move(records), {}});
  }
  const QString page = dir.filePath(QStringLiteral("report.html"));
  const QStringList arguments = {QStringLiteral("--log"), homes, QStringLiteral("-o"), page};
  std::vector<double> seconds;
  for (int i = 0; i < repetitions; ++i) {
    QElapsedTimer clock;
    clock.start();
    const int status = hadanka::RunReportCommand(arguments);
    // Flushed before the clock is read, so the command's buffered output counts towards its time.
    std::fflush(stdout);
    seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    if (status != 0) return status;
  }
  // The stages of one run: reading and parsing the logs, then building the page.
  QElapsedTimer clock;
  clock.start();
  // A log that cannot be opened is skipped, so the printed record count shows whether all were
  // read: 30 pupils should give 72,000.
  std::size_t parsed = 0;
  for (int p = 0; p < pupils; ++p) {
    // Has to match the path the logs were written to above.
    QFile f(QStringLiteral("%1/zak%2/.local/share/hadanka/vysledky.csv").arg(homes).arg(p));
    if (f.open(QIODevice::ReadOnly)) parsed += hadanka::ReadResultsLog(f.readAll()).size();
  }
  const double readSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  clock.restart();
  // Works from the records kept in memory, so this stage includes no reading or parsing.
  const QString html = hadanka::BuildReportHtml(logs, {});
  const double buildSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::fprintf(stderr,
               "report over %d pupils, %zu records (%.1f MB of logs): median %.3f s, slowest "
               "%.3f s of %d runs; reading %.3f s, page %.3f s; page %.0f KB, %lld table rows\n",
               pupils, parsed, logBytes / 1e6, Median(seconds),
               *std::max_element(seconds.begin(), seconds.end()), repetitions, readSeconds,
               buildSeconds, html.toUtf8().size() / 1024.0,
               static_cast<long long>(html.count(QStringLiteral("<tr>"))));
  return 0;
}
