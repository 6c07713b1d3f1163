// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's report over a small log: the figures of its tables, the chart's points, and a
// page that stays self-contained (nothing loaded, no script) whatever the log holds. Over a
// class: a row per pupil, rows per week or month over a long time, the spelling rules per
// list, and the records the game could not save.
#include <gtest/gtest.h>

#include <QFile>

#include "game/play/SpellingHints.h"
#include "game/teacher/Report.h"
#include "game/teacher/ResultsLog.h"

using hadanka::BuildReportHtml;
using hadanka::PupilLog;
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
  const QString html = BuildReportHtml(TwoGames(), {QDate(2026, 12, 15)});
  EXPECT_FALSE(html.contains(QStringLiteral("14. 12. 2026")));
  EXPECT_EQ(html.count(QStringLiteral("<circle ")), 1);
}

TEST(Report, AnEmptyLogSaysSo) {
  EXPECT_TRUE(BuildReportHtml(std::vector<WordResult>{}, {})
                  .contains(QStringLiteral("Zatím tu nejsou žádné výsledky")));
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

TEST(Report, CountsReadAsCzech) {
  struct Case {
    int games;
    const char* summary;
  };
  for (const Case& c :
       {Case{1, "1 hra, 1 slovo"}, Case{2, "2 hry, 2 slova"}, Case{5, "5 her, 5 slov"}}) {
    std::vector<WordResult> records;
    for (int i = 0; i < c.games; ++i)
      records.push_back(
          Word(kMonday.addSecs(600 * i), QStringLiteral("PES"), outcome::kFirstTry, 3));
    EXPECT_TRUE(BuildReportHtml(records, {}).contains(QString::fromUtf8(c.summary))) << c.games;
  }
}

TEST(Report, ChartLabelsCarryTheTimeWhereADayHasSeveralGames) {
  auto records = TwoGames();
  records.push_back(Word(kTuesday.addSecs(3600), QStringLiteral("PES"), outcome::kFirstTry, 3));
  const QString html = BuildReportHtml(records, {});
  EXPECT_TRUE(html.contains(QStringLiteral(">14. 12.</text>")));  // one game that day
  EXPECT_TRUE(html.contains(QStringLiteral(">15. 12. 9:00</text>")));
  EXPECT_TRUE(html.contains(QStringLiteral(">15. 12. 10:00</text>")));
}

TEST(Report, AClassHasARowPerPupil) {
  std::vector<PupilLog> logs = {{QStringLiteral("Šárka"), TwoGames(), {}},
                                {QStringLiteral("Adam"), TwoGames(), {}}};
  logs[1].records.resize(2);  // Adam played Monday only
  const QString html = BuildReportHtml(logs, {});
  EXPECT_TRUE(html.contains(QStringLiteral("2 žáci, 3 hry, 7 slov")));
  // Czech order, and each pupil's own figures and most frequent confusion.
  const qsizetype adam = html.indexOf(QStringLiteral("<td>Adam</td>"));
  const qsizetype sarka = html.indexOf(QStringLiteral("<td>Šárka</td>"));
  ASSERT_GT(adam, 0);
  EXPECT_LT(adam, sarka);
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<td>Adam</td><td class=\"n\">1</td><td class=\"n\">2</td><td class=\"n\">1</td>"
      "<td class=\"n\">50 %</td><td class=\"n\">5</td><td>14. 12. 2026</td>"
      "<td>Í → Ý (1×)</td>")));
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<td>Šárka</td><td class=\"n\">2</td><td class=\"n\">5</td><td class=\"n\">3</td>")));
  // Monday: two games (one each) in the row of the day.
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<td>14. 12. 2026</td><td>barvy.txt</td><td class=\"n\">2</td><td class=\"n\">4</td>")));
  // One log alone has no pupils' table.
  EXPECT_FALSE(BuildReportHtml(TwoGames(), {}).contains(QStringLiteral("Po žácích")));
}

TEST(Report, ASchoolYearHasARowPerMonth) {
  std::vector<WordResult> records;
  const QDateTime september(QDate(2026, 9, 1), QTime(8, 0));
  for (int day = 0; day < 300; day += 1)
    records.push_back(Word(september.addDays(day), QStringLiteral("PES"), outcome::kFirstTry, 3));
  const QString html = BuildReportHtml(records, {});
  EXPECT_TRUE(html.contains(QStringLiteral("Po měsících a seznamech")));
  EXPECT_TRUE(
      html.contains(QStringLiteral("<td>září 2026</td><td>barvy.txt</td><td "
                                   "class=\"n\">30</td>")));
  EXPECT_FALSE(html.contains(QStringLiteral("<td>1. 9. 2026</td>")));
  // The chart: a dot per month with the mean points, not 300 dots.
  EXPECT_EQ(html.count(QStringLiteral("<circle ")), 10);
  EXPECT_TRUE(html.contains(QStringLiteral("září 2026: průměr 3,0 b., 30 her")));
  // Eight weeks: a row per week.
  records.resize(56);
  EXPECT_TRUE(BuildReportHtml(records, {}).contains(QStringLiteral("<td>od 31. 8. 2026</td>")));
}

TEST(Report, RulesPerListWithTheirSecondTries) {
  auto records = TwoGames();
  const auto rule = [&](std::size_t i, const char* id, std::optional<bool> second) {
    records[i].rule = QString::fromLatin1(id);
    records[i].secondTryRight = second;
  };
  rule(0, "tvrda-souhlaska", true);
  rule(1, "tvrda-souhlaska", false);
  rule(2, "tvrda-souhlaska", true);
  rule(3, "vyjmenovane-slovo", std::nullopt);  // the game ended before the second try
  const QString html = BuildReportHtml(records, {});
  EXPECT_TRUE(html.contains(
      QStringLiteral("<td>barvy.txt</td><td>tvrdé y po tvrdé souhlásce</td><td class=\"n\">3</td>"
                     "<td class=\"n\">3</td><td class=\"n\">2</td><td class=\"n\">67 %</td>")));
  const qsizetype first = html.indexOf(QStringLiteral("<td>tvrdé y po tvrdé souhlásce</td>"));
  EXPECT_LT(first, html.indexOf(QStringLiteral("<td>vyjmenovaná slova</td><td class=\"n\">1</td>"
                                               "<td class=\"n\">0</td>")));
  EXPECT_FALSE(BuildReportHtml(TwoGames(), {}).contains(QStringLiteral("Pravidla pravopisu")));
}

// The log keeps a rule's id (for spreadsheets and scripts); the teacher reads its Czech name,
// for every rule the game can speak. An id this version does not know is shown as it is.
TEST(Report, RulesAreNamedInCzech) {
  namespace spelling = hadanka::spelling;
  std::vector<WordResult> records;
  std::vector<std::pair<QString, QString>> rules;  // id, name
  for (int r = 0; r <= static_cast<int>(spelling::Rule::DoubleLetter); ++r) {
    const auto rule = static_cast<spelling::Rule>(r);
    const std::u16string_view name = spelling::RuleName(rule);
    rules.emplace_back(QString::fromLatin1(spelling::RuleId(rule)),
                       QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
  }
  rules.emplace_back(QStringLiteral("pravidlo-nove-verze"), QStringLiteral("pravidlo-nove-verze"));
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // A list each, so that no rule falls out of a list's most needed ones.
    WordResult w = Word(kMonday, QStringLiteral("SLOVO%1").arg(i), outcome::kWrong, 0);
    w.list = QStringLiteral("seznam%1.txt").arg(i);
    w.rule = rules[i].first;
    w.secondTryRight = true;
    records.push_back(w);
  }
  const QString html = BuildReportHtml(records, {});
  for (const auto& [id, name] : rules) {
    EXPECT_TRUE(html.contains(QStringLiteral("<td>") + name + QStringLiteral("</td>")))
        << id.toStdString();
    if (id != name) {
      EXPECT_FALSE(html.contains(QStringLiteral("<td>") + id + QStringLiteral("</td>")))
          << id.toStdString();
    }
  }
}

TEST(Report, RecordsTheGameCouldNotSaveAreListed) {
  auto log = TwoGames();
  std::vector<WordResult> side = {
      log[1], Word(kTuesday.addSecs(7200), QStringLiteral("MYŠ"), outcome::kWrong, 0)};
  // The first was written after all (it is in the log); the second is not.
  const auto unsaved = hadanka::UnsavedRecords(log, side);
  ASSERT_EQ(unsaved.size(), std::size_t{1});
  const QString html = BuildReportHtml(std::vector<PupilLog>{{QString(), log, unsaved}}, {});
  EXPECT_TRUE(html.contains(QStringLiteral("Hra nemohla zapsat 1 záznam")));
  EXPECT_TRUE(
      html.contains(QStringLiteral("<td>15. 12. 2026 11:00</td><td>barvy.txt</td>"
                                   "<td>MYŠ</td><td>chyba</td>")));
  EXPECT_FALSE(BuildReportHtml(log, {}).contains(QStringLiteral("Neuložené")));
}
