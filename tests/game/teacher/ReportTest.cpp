// The teacher's report over a small log: the figures of its tables, the chart's points, and a
// page that stays self-contained (nothing loaded, no script) whatever the log holds.
#include <gtest/gtest.h>

#include <QFile>

#include "game/teacher/Report.h"
#include "game/teacher/ResultsLog.h"

using hadanka::BuildReportHtml;
using hadanka::WordResult;
namespace outcome = hadanka::outcome;

namespace {

WordResult Word(const QDateTime& game, const QString& answer, const QString& result, int points,
                const QString& typed = {}, const QString& expected = {}) {
  WordResult r;
  r.gameStart = game;
  r.time = game.addSecs(30);
  r.list = QStringLiteral("barvy.txt");
  r.question = QStringLiteral("Otázka na ") + answer;
  r.answer = answer;
  r.result = result;
  r.points = points;
  r.typedWrong = typed;
  r.expected = expected;
  return r;
}

const QDateTime kMonday(QDate(2026, 12, 14), QTime(9, 0));
const QDateTime kTuesday(QDate(2026, 12, 15), QTime(9, 0));

std::vector<WordResult> TwoGames() {
  return {Word(kMonday, QStringLiteral("BÍLÁ"), outcome::kWrong, 0, QStringLiteral("Ý"),
               QStringLiteral("Í")),
          Word(kMonday, QStringLiteral("ČERNÁ"), outcome::kFirstTry, 5),
          Word(kTuesday, QStringLiteral("BÍLÁ"), outcome::kWrong, 0, QStringLiteral("Ý"),
               QStringLiteral("Í")),
          Word(kTuesday, QStringLiteral("ČERNÁ"), outcome::kFirstTry, 5),
          Word(kTuesday, QStringLiteral("ŽLUTÁ"), outcome::kFirstTry, 5)};
}

}  // namespace

TEST(Report, TablesAndChartShowTheLog) {
  const QString html = BuildReportHtml(TwoGames(), {});
  // Per day and list: Monday 1 game, 2 words, 1 right at first try; Tuesday 3 words, 2 right.
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<td>14. 12. 2026</td><td>barvy.txt</td><td class=\"n\">1</td><td class=\"n\">2</td>"
      "<td class=\"n\">1</td><td class=\"n\">50 %</td><td class=\"n\">5</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<td>15. 12. 2026</td><td>barvy.txt</td><td class=\"n\">1</td><td class=\"n\">3</td>"
      "<td class=\"n\">2</td><td class=\"n\">67 %</td><td class=\"n\">10</td>")));
  // The word missed most often, and the letters confused.
  EXPECT_TRUE(
      html.contains(QStringLiteral("<td>BÍLÁ</td><td>Otázka na BÍLÁ</td><td "
                                   "class=\"n\">2</td><td class=\"n\">2</td>")));
  EXPECT_FALSE(html.contains(QStringLiteral("<td>ČERNÁ</td><td>Otázka")));
  EXPECT_TRUE(html.contains(QStringLiteral("<td>Í</td><td>Ý</td><td class=\"n\">2</td>")));
  // A point per game on the chart.
  EXPECT_EQ(html.count(QStringLiteral("<circle ")), 2);
  EXPECT_TRUE(html.contains(QStringLiteral("<polyline class=\"line\"")));
}

TEST(Report, SinceLeavesOutEarlierDays) {
  const QString html = BuildReportHtml(TwoGames(), {QDate(2026, 12, 15), {}});
  EXPECT_FALSE(html.contains(QStringLiteral("14. 12. 2026")));
  EXPECT_EQ(html.count(QStringLiteral("<circle ")), 1);
}

TEST(Report, AnEmptyLogSaysSo) {
  EXPECT_TRUE(BuildReportHtml({}, {}).contains(QStringLiteral("Zatím tu nejsou žádné výsledky")));
}

TEST(Report, ThePageLoadsNothingAndRunsNothing) {
  auto records = TwoGames();
  records[0].question = records[2].question =
      QStringLiteral("<script src=\"http://x/y.js\"></script>");
  records[0].list = QStringLiteral("<img src=x onerror=alert(1)>");
  const QString html = BuildReportHtml(records, {});
  EXPECT_FALSE(html.contains(QStringLiteral("<script")));
  EXPECT_FALSE(html.contains(QStringLiteral("<img")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;script src=")));  // shown as the text it is
}

TEST(Report, TheShippedSampleLogIsReadWhole) {
  QFile f(QStringLiteral(MLUVIX_SOURCE_DIR "/tests/game/teacher/vysledky.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const auto records = hadanka::ReadResultsLog(bytes);
  EXPECT_EQ(static_cast<qsizetype>(records.size()), bytes.count('\n') - 1);  // all but the header
}
