// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/teacher/Report.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

#include "game/play/SpellingHints.h"
#include "game/play/SpellingHintsData.h"
#include "game/speech/Module1.h"
#include "game/teacher/Console.h"
#include "platform/files/InputFile.h"
#include "platform/files/OutputFile.h"

namespace hadanka {
namespace {

// The chart's drawing area in CSS pixels, and how many of the most frequent rows a table shows.
constexpr int kChartWidth = 760, kChartHeight = 280, kChartLeft = 48, kChartBottom = 40,
              kChartTop = 16, kChartRight = 36;
// Caps both the table of missed words and the table of confused letters. Each is sorted by count
// before it is cut, so the rows dropped are the rarest.
constexpr std::size_t kTopRows = 15;
// Rules listed per list, most needed first.
constexpr std::size_t kTopRulesPerList = 5;
// Up to this many games the chart has a dot per game; beyond, a dot per day, week or month
// with the mean points of its games.
constexpr std::size_t kMaxChartGames = 60;
// Up to this many rows the table per period and list has a row per day (then week) and list;
// beyond, a row per month and list: a school year is about ten months.
constexpr std::size_t kMaxPeriods = 40;
// How deep a folder is searched for logs: /home/PUPIL/.local/share/hadanka/vysledky.csv is 5
// below /home.
constexpr int kSearchDepth = 8;

const QString kDay = QStringLiteral("d. M. yyyy");

// Texts from the logs, such as pupils, lists and answers, pass through here on their way into the
// page. Double quotes are escaped as well as the angle brackets and the ampersand.
QString Escaped(const QString& s) {
  return s.toHtmlEscaped();
}

// Czech needs one form after 1, another after 2 to 4 and a third after 0 and from 5 up, hence the
// three words handed over in that order. Words, Records and Pupils do the same.
QString Games(qint64 n) {
  return Counted(n, QStringLiteral("hra"), QStringLiteral("hry"), QStringLiteral("her"));
}
QString Words(qint64 n) {
  return Counted(n, QStringLiteral("slovo"), QStringLiteral("slova"), QStringLiteral("slov"));
}
QString Records(qint64 n) {
  return Counted(n, QStringLiteral("záznam"), QStringLiteral("záznamy"), QStringLiteral("záznamů"));
}
QString Pupils(qint64 n) {
  return Counted(n, QStringLiteral("žák"), QStringLiteral("žáci"), QStringLiteral("žáků"));
}

// Rounds to the nearest whole per cent by adding a half before the cast cuts the fraction off: 2
// of 3 gives 66.67, then 67.17, then "67 %". The 100.0 makes the division a floating-point one.
// With nothing to divide by, the answer is a dash, so a row without tries does not look like a
// failure.
QString Percent(int part, int whole) {
  return whole == 0
             ? QStringLiteral("–")
             : QString::number(static_cast<int>(100.0 * part / whole + 0.5)) + QStringLiteral(" %");
}

// Callers pass plain text, since the escaping happens here; text escaped beforehand would show its
// entities on the page. The class "n" is the one kStyle aligns to the right.
QString Cell(const QString& s, bool number = false) {
  return (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + Escaped(s) +
         QStringLiteral("</td>");
}
QString NumberCell(qint64 n) {
  return Cell(QString::number(n), true);
}

// The headings are escaped here, but each row goes in as it is, so a row must already be a run of
// finished cells made by Cell or NumberCell, as many as there are headings.
QString Table(const QStringList& head, const std::vector<QString>& rows) {
  QString t = QStringLiteral("<table><thead><tr>");
  for (const QString& h : head) t += QStringLiteral("<th>") + Escaped(h) + QStringLiteral("</th>");
  t += QStringLiteral("</tr></thead><tbody>");
  for (const QString& r : rows) t += QStringLiteral("<tr>") + r + QStringLiteral("</tr>");
  return t + QStringLiteral("</tbody></table>");
}

// --- Periods: days, weeks or months, whichever keeps the rows few ---------------------------

enum class Period { Day, Week, Month };

QDate PeriodStart(const QDate& d, Period p) {
  switch (p) {
    case Period::Day:
      return d;
    case Period::Week:
      // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this steps back to Monday: 18
      // December 2026 is a Friday, 5, and moves by -4 to 14 December. A Monday moves by 0.
      return d.addDays(1 - d.dayOfWeek());
    case Period::Month:
      return QDate(d.year(), d.month(), 1);
  }
  return d;
}

// The finest period whose rows stay few: rows are (period, key) pairs, key a list (or
// nothing, for the chart).
Period ChoosePeriod(const std::set<std::pair<QDate, QString>>& dayRows) {
  // Tries days first, then weeks. One list used on 50 days within 10 weeks makes 50 rows by day,
  // over the limit of 40, but 10 by week, so weeks are taken. Months are the last resort and are
  // returned without a count, so they may exceed the limit.
  for (Period p : {Period::Day, Period::Week}) {
    std::set<std::pair<QDate, QString>> rows;
    // Days of one period fall on the same start and merge in the set, so its size is the exact
    // number of rows the table or chart would have.
    for (const auto& [day, key] : dayRows) rows.insert({PeriodStart(day, p), key});
    if (rows.size() <= kMaxPeriods) return p;
  }
  return Period::Month;
}

QString PeriodLabel(const QDate& start, Period p) {
  static const char* const kMonths[] = {"leden",  "únor",   "březen",   "duben",
                                        "květen", "červen", "červenec", "srpen",
                                        "září",   "říjen",  "listopad", "prosinec"};
  switch (p) {
    case Period::Day:
      return start.toString(kDay);
    case Period::Week:
      return QStringLiteral("od ") + start.toString(kDay);
    case Period::Month:
      // month() counts from 1, so "leden" is at index 0.
      return QString::fromUtf8(kMonths[start.month() - 1]) + u' ' + QString::number(start.year());
  }
  return {};
}

// Short labels under the chart's axis.
QString ShortPeriodLabel(const QDate& start, Period p) {
  // Only months keep their year here ("prosinec 2026"); a day or a week is cut to its first day,
  // such as "14. 12.", to fit under a dot. The dot's title carries the full PeriodLabel.
  return p == Period::Month ? PeriodLabel(start, p) : start.toString(QStringLiteral("d. M."));
}

// --- The records of the page ---------------------------------------------------------------

// A record and the pupil it belongs to (an index into the logs).
struct Entry {
  // Not owned: it points into the records of a PupilLog, so the logs must stay alive and their
  // vectors unchanged for as long as entries are in use.
  const WordResult* r;
  std::size_t pupil;
};

// What tells one game from another: two pupils may start at the same second and still have played
// two games. The order puts the start first and the pupil second, so walking a map with this key
// visits the games in time order, which the chart relies on.
struct GameKey {
  std::size_t pupil;
  QDateTime start;
  bool operator<(const GameKey& o) const {
    return start != o.start ? start < o.start : pupil < o.pupil;
  }
};

// The sum of a game's records. BuildReportHtml makes it through a map's operator[], so the points
// must start at 0 before the first record is added.
struct GamePoints {
  QDateTime start;
  QString list;
  QString pupil;
  int points = 0;
};

// One dot of the chart.
struct ChartPoint {
  QString label;  // under the axis
  QString title;  // on hovering, and for a screen reader
  // A whole number of points for a single game, but a mean for a period, hence the double.
  double value = 0;
};

// Points per game (or mean points per game of each period) in time order, as a line chart.
QString PointsChart(const std::vector<ChartPoint>& points, const QString& title) {
  // The area left for the plot inside the margins: 760 - 48 - 36 = 676 wide and 280 - 16 - 40 =
  // 224 high.
  const int w = kChartWidth - kChartLeft - kChartRight;
  const int h = kChartHeight - kChartTop - kChartBottom;
  // Starting at 1 keeps the axis at its smallest, 5, when all games ended with no points.
  double top = 1;
  for (const ChartPoint& p : points) top = std::max(top, p.value);
  // A round upper bound for the axis: 5, 10, 20, 50, 100 …
  int axis = 5;
  // Walks 1, 2, 5, 10, 20, 50 and so on until a bound reaches the highest value. For 37, base 1
  // offers nothing large enough, base 10 offers 10, 20 and then 50, which is taken. The break
  // leaves only the inner loop; the outer one ends because the axis is no longer below the top.
  for (int base = 1; axis < top; base *= 10)
    for (int m : {1, 2, 5})
      if (m * base >= top && m * base >= 5) {
        axis = m * base;
        break;
      }
  // Spreads the dots evenly by their index, not by their dates: the first on the left edge, the
  // last on the right one. A lone dot goes to the middle, 48 + 338 = 386, which also avoids
  // dividing by zero.
  const auto x = [&](std::size_t i) {
    return kChartLeft +
           (points.size() < 2 ? w / 2.0 : w * static_cast<double>(i) / (points.size() - 1));
  };
  // In SVG y grows downwards, so the value is taken off the bottom edge: 0 lies at 240 and the
  // axis bound at 16.
  const auto y = [&](double value) { return kChartTop + h - h * value / axis; };

  // The title element and aria-labelledby give a screen reader the chart's name. The ids are
  // fixed, so a page can hold one chart; BuildReportHtml draws one in either of its branches.
  // kStyle finds the parts of the chart through the id too.
  QString svg =
      QStringLiteral(
          "<svg id=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
          "height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" aria-labelledby=\"chart-title\">"
          "<title id=\"chart-title\">%3</title>")
          .arg(kChartWidth)
          .arg(kChartHeight)
          .arg(Escaped(title));
  for (int step = 0; step <= 5; ++step) {
    const int value = axis * step / 5;  // the axis is 5, 10, 20, 50 …: whole steps
    const double yy = y(value);
    svg += QStringLiteral("<line class=\"grid\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>")
               .arg(kChartLeft)
               .arg(yy, 0, 'f', 1)
               .arg(kChartLeft + w);
    // The number ends 6 pixels left of the axis, and its baseline is 4 pixels below the grid line,
    // so that it looks centred on the line.
    svg += QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(kChartLeft - 6)
               .arg(yy + 4, 0, 'f', 1)
               .arg(value);
  }
  QString line;
  // A plain %1 writes numbers with a decimal point whatever the user's locale. It has to be so: a
  // decimal comma would be read as the separator between x and y.
  for (std::size_t i = 0; i < points.size(); ++i)
    line += QStringLiteral("%1,%2 ").arg(x(i), 0, 'f', 1).arg(y(points[i].value), 0, 'f', 1);
  // Drawn before the circles, so that the dots lie on top of the line. With a single point there
  // is no segment to draw and only the dot is seen.
  svg += QStringLiteral("<polyline class=\"line\" points=\"%1\"/>").arg(line.trimmed());
  // At most about eight labels under the axis, so that they never overlap.
  const std::size_t every = std::max<std::size_t>(1, (points.size() + 7) / 8);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The title is filled in last on purpose: it can hold the name of a list, and a "%2" inside
    // that name would be taken for a place marker by a later arg. The label below is last in its
    // chain for the same reason.
    svg += QStringLiteral(
               "<circle class=\"dot\" cx=\"%1\" cy=\"%2\" r=\"5\"><title>%3</title></circle>")
               .arg(x(i), 0, 'f', 1)
               .arg(y(points[i].value), 0, 'f', 1)
               .arg(Escaped(points[i].title));
    if (i % every == 0)
      svg +=
          QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
              .arg(x(i), 0, 'f', 1)
              .arg(kChartTop + h + 22)
              .arg(Escaped(points[i].label));
  }
  return svg + QStringLiteral("</svg>");
}

// A dot per game, labelled with the day, and with the time too where a day has several games.
std::vector<ChartPoint> GameDots(const std::vector<GamePoints>& games, bool withPupil) {
  // All games are counted before the first label is made, because the first game of a day needs
  // its time only if another game of that day follows.
  std::map<QDate, int> perDay;
  for (const GamePoints& g : games) ++perDay[g.start.date()];
  std::vector<ChartPoint> dots;
  for (const GamePoints& g : games) {
    ChartPoint p;
    p.label = g.start.toString(perDay[g.start.date()] > 1 ? QStringLiteral("d. M. H:mm")
                                                          : QStringLiteral("d. M."));
    // The arg call belongs to the last literal alone, so the pupil and list names are joined on
    // without being searched for place markers.
    p.title = g.start.toString(QStringLiteral("d. M. yyyy H:mm")) + QStringLiteral(" – ") +
              (withPupil ? g.pupil + QStringLiteral(", ") : QString()) + g.list +
              QStringLiteral(": %1 b.").arg(g.points);
    p.value = g.points;
    dots.push_back(p);
  }
  return dots;
}

// A dot per period: the mean points of its games.
std::vector<ChartPoint> PeriodDots(const std::vector<GamePoints>& games, Period period) {
  // The map keeps the periods in time order. A period without a game gets no entry and so no dot;
  // the line then runs straight to the next period that has one.
  std::map<QDate, std::pair<int, int>> sums;  // period start: points, games
  for (const GamePoints& g : games) {
    auto& s = sums[PeriodStart(g.start.date(), period)];
    s.first += g.points;
    ++s.second;
  }
  std::vector<ChartPoint> dots;
  for (const auto& [start, s] : sums) {
    ChartPoint p;
    // The count is at least 1 here, since an entry appears only when a game is added to it. Games
    // of 10 and 15 points give 12.5, which the title writes the Czech way as "12,5".
    p.value = static_cast<double>(s.first) / s.second;
    p.label = ShortPeriodLabel(start, period);
    p.title =
        PeriodLabel(start, period) +
        QStringLiteral(": průměr %1 b., ").arg(QLocale(QLocale::Czech).toString(p.value, 'f', 1)) +
        Games(s.second);
    dots.push_back(p);
  }
  return dots;
}

// Put into the page itself, so the report needs no other file beside it. The classes and the id
// are those that Cell, PointsChart and the notes write, so a rename must be made in both places.
// The line needs "fill: none", because SVG would otherwise fill the area the polyline encloses.
const char* kStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 18px; margin: 2em;
       background: #fff; color: #111; max-width: 60em; }
h1 { font-size: 1.8em; } h2 { font-size: 1.3em; margin-top: 1.6em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #999; padding: 0.3em 0.7em; text-align: left; }
th { background: #223; color: #ffffc0; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
tr:nth-child(even) td { background: #f2f2f2; }
#chart { background: #000; border-radius: 6px; }
#chart .grid { stroke: #555; stroke-width: 1; }
#chart .axis { fill: #ffffc0; font-size: 13px; }
#chart .line { fill: none; stroke: #ffd700; stroke-width: 3; }
#chart .dot { fill: #7fd4ff; stroke: #000; stroke-width: 1; }
.note { color: #444; }
)";

// The letters a set of records confuses, most frequent first: (expected, typed) and count.
std::vector<std::pair<std::pair<QString, QString>, int>> Confusions(
    const std::vector<Entry>& entries) {
  // Records that lack the expected or the typed letter are left out. The map also sets the order
  // among equals: the sort below is stable, so pairs with the same count stay in the order of
  // their letters and the page comes out the same each time.
  std::map<std::pair<QString, QString>, int> confusions;
  for (const Entry& e : entries)
    if (!e.r->typedWrong.isEmpty() && !e.r->expected.isEmpty())
      ++confusions[{e.r->expected, e.r->typedWrong}];
  std::vector<std::pair<std::pair<QString, QString>, int>> sorted(confusions.begin(),
                                                                  confusions.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return sorted;
}

QString PupilsTable(const std::vector<PupilLog>& logs, const std::vector<Entry>& entries) {
  struct Row {
    std::set<QDateTime> games;
    std::vector<Entry> entries;
    int words = 0, firstTry = 0, points = 0;
    QDateTime last;
  };
  // One row per log, at the index that Entry::pupil holds. A pupil without a record in the chosen
  // time keeps an empty row and is still listed, with zeros and dashes.
  std::vector<Row> rows(logs.size());
  for (const Entry& e : entries) {
    Row& row = rows[e.pupil];
    // There is a record per word, so the games are counted as the distinct starts among them.
    row.games.insert(e.r->gameStart);
    row.entries.push_back(e);
    ++row.words;
    row.firstTry += e.r->result == outcome::kFirstTry;
    row.points += e.r->points;
    row.last = std::max(row.last, e.r->time);
  }
  // Sorts indexes instead of the logs, because the rows and the entries refer to the logs by
  // position. The collator gives the Czech order, where "č" follows "c" and "ch" follows "h";
  // comparing plain strings would put "č" after "z".
  std::vector<std::size_t> order(logs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  QCollator czech{QLocale(QLocale::Czech)};
  czech.setNumericMode(true);  // "žák 2" before "žák 10"
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return czech.compare(logs[a].pupil, logs[b].pupil) < 0;
  });
  std::vector<QString> cells;
  for (std::size_t i : order) {
    const Row& row = rows[i];
    const auto confused = Confusions(row.entries);
    // Only the first confusion is shown, which is the most frequent one since Confusions returns
    // them sorted.
    cells.push_back(Cell(logs[i].pupil) + NumberCell(static_cast<qint64>(row.games.size())) +
                    NumberCell(row.words) + NumberCell(row.firstTry) +
                    Cell(Percent(row.firstTry, row.words), true) + NumberCell(row.points) +
                    Cell(row.last.isValid() ? row.last.toString(kDay) : QStringLiteral("–")) +
                    Cell(confused.empty()
                             ? QStringLiteral("–")
                             : QStringLiteral("%1 → %2 (%3×)")
                                   .arg(confused[0].first.first, confused[0].first.second)
                                   .arg(confused[0].second)));
  }
  return QStringLiteral("<h2>Po žácích</h2>") +
         Table({QStringLiteral("Žák"), QStringLiteral("Her"), QStringLiteral("Slov"),
                QStringLiteral("Napoprvé"), QStringLiteral("Úspěšnost"), QStringLiteral("Body"),
                QStringLiteral("Naposledy"), QStringLiteral("Nejčastější záměna")},
               cells);
}

// A spelling rule as the teacher knows it: its Czech name ("tvrdé y po tvrdé souhlásce"). The
// log keeps the rule's id, which spreadsheets and scripts read; an id this version does not
// know (a log of a newer game) is shown as the log has it.
QString RuleLabel(const QString& id) {
  if (const auto rule = spelling::RuleFromId(id.toStdString()))
    return ToQString(spelling::RuleName(*rule));
  return id;
}

// Per list, the spelling rules spoken most often and how often the letter tried once more
// after them was right.
QString RulesTable(const std::vector<Entry>& entries) {
  // Each counter counts a part of the one before it: times the rule was spoken, second tries after
  // it, and second tries that were right.
  struct Use {
    int given = 0, tried = 0, right = 0;
  };
  std::map<QString, std::map<QString, Use>> lists;
  for (const Entry& e : entries) {
    if (e.r->rule.isEmpty()) continue;
    Use& u = lists[e.r->list][e.r->rule];
    ++u.given;
    // A record without a second try counts only as a rule given. With 5 given, 4 tried and 3 right
    // the table shows 75 %, measured against the tries and not against the rules given; with no
    // try at all Percent writes a dash.
    if (e.r->secondTryRight) {
      ++u.tried;
      u.right += *e.r->secondTryRight;
    }
  }
  // An empty string leaves the whole section out, heading included, so the caller can append the
  // result without asking.
  if (lists.empty()) return {};
  std::vector<QString> rows;
  for (const auto& [list, rules] : lists) {
    std::vector<std::pair<QString, Use>> sorted(rules.begin(), rules.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.given > b.second.given; });
    // The cut is made for each list on its own, so a list practised a lot does not push out the
    // rules of the others.
    if (sorted.size() > kTopRulesPerList) sorted.resize(kTopRulesPerList);
    for (const auto& [rule, u] : sorted)
      rows.push_back(Cell(list) + Cell(RuleLabel(rule)) + NumberCell(u.given) +
                     NumberCell(u.tried) + NumberCell(u.right) +
                     Cell(Percent(u.right, u.tried), true));
  }
  return QStringLiteral("<h2>Pravidla pravopisu podle seznamů</h2>") +
         Table({QStringLiteral("Seznam"), QStringLiteral("Pravidlo"), QStringLiteral("Řečeno"),
                QStringLiteral("Druhý pokus"), QStringLiteral("Z toho správně"),
                QStringLiteral("Úspěšnost druhého pokusu")},
               rows);
}

QString UnsavedTable(const std::vector<PupilLog>& logs, const ReportOptions& options) {
  // The same condition as classReport in BuildReportHtml: the pupil's column appears only when
  // there are several logs. The cells below and the heading added by prepend must both follow it,
  // or the columns would shift.
  const bool withPupil = logs.size() > 1;
  std::vector<QString> rows;
  for (const PupilLog& log : logs)
    for (const WordResult& r : log.unsaved)
      if (!options.since.isValid() || r.time.date() >= options.since)
        rows.push_back((withPupil ? Cell(log.pupil) : QString()) +
                       Cell(r.time.toString(QStringLiteral("d. M. yyyy H:mm"))) + Cell(r.list) +
                       Cell(r.answer) + Cell(r.result));
  if (rows.empty()) return {};
  QStringList head = {QStringLiteral("Kdy"), QStringLiteral("Seznam"), QStringLiteral("Slovo"),
                      QStringLiteral("Výsledek")};
  if (withPupil) head.prepend(QStringLiteral("Žák"));
  return QStringLiteral(
             "<h2>Neuložené výsledky</h2><p class=\"note\">Hra nemohla zapsat %1 do souboru "
             "výsledků (zůstaly jen v souboru …-neulozene.csv vedle něj); tabulky výše je "
             "nezahrnují.</p>")
             .arg(Records(static_cast<qint64>(rows.size()))) +
         Table(head, rows);
}

}  // namespace

// Keeps the order of the side file. Result and points are not compared, so a record that differs
// from the log only in those counts as saved. One that stands twice in the side file and not in
// the log is returned twice.
std::vector<WordResult> UnsavedRecords(const std::vector<WordResult>& log,
                                       const std::vector<WordResult>& sideFile) {
  // A record is known by its game, its end and its word; one written later after all is in
  // both files and is no longer missing.
  std::set<std::tuple<QDateTime, QDateTime, QString, QString>> inLog;
  for (const WordResult& r : log) inLog.emplace(r.gameStart, r.time, r.answer, r.question);
  std::vector<WordResult> missing;
  for (const WordResult& r : sideFile)
    if (!inLog.count({r.gameStart, r.time, r.answer, r.question})) missing.push_back(r);
  return missing;
}

QString BuildReportHtml(const std::vector<WordResult>& records, const ReportOptions& options) {
  // A single log with an empty pupil name and nothing unsaved. With one log the page shows no
  // pupil anywhere, so the empty name is never seen.
  return BuildReportHtml(std::vector<PupilLog>{{QString(), records, {}}}, options);
}

QString BuildReportHtml(const std::vector<PupilLog>& logs, const ReportOptions& options) {
  const bool classReport = logs.size() > 1;
  // Holds pointers into the caller's logs, which stay put while the page is built. The day given
  // by "since" is itself included.
  std::vector<Entry> entries;
  for (std::size_t p = 0; p < logs.size(); ++p)
    for (const WordResult& r : logs[p].records)
      if (!options.since.isValid() || r.time.date() >= options.since) entries.push_back({&r, p});
  // Merges the logs of all pupils into one time line. The first and last entries then give the
  // dates of the summary, and later loops can count on the newest record coming last.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.r->time < b.r->time; });

  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width\">"
                     "<title>Hádanka – výsledky</title><style>%1</style></head><body>"
                     "<h1>Hádanka – výsledky</h1>")
                     .arg(QString::fromUtf8(kStyle));
  if (entries.empty()) {
    html += QStringLiteral("<p class=\"note\">Zatím tu nejsou žádné výsledky");
    if (options.since.isValid()) html += QStringLiteral(" od ") + options.since.toString(kDay);
    // The unsaved results are shown even here, since all the results of a pupil may be in the side
    // file alone.
    return html + QStringLiteral(".</p>") + UnsavedTable(logs, options) +
           QStringLiteral("</body></html>\n");
  }

  // Games, in the order they began.
  std::map<GameKey, GamePoints> games;
  std::set<std::pair<QDate, QString>> days;  // day and list
  for (const Entry& e : entries) {
    // The first record of a game creates its entry and the others add their points to it.
    GamePoints& g = games[{e.pupil, e.r->gameStart}];
    g.start = e.r->gameStart;
    g.list = e.r->list;
    g.pupil = logs[e.pupil].pupil;
    g.points += e.r->points;
    // The day is that on which the game began, not that on which the word was finished, so a game
    // played past midnight stays in one row.
    days.insert({e.r->gameStart.date(), e.r->list});
  }
  int firstTry = 0;
  for (const Entry& e : entries) firstTry += e.r->result == outcome::kFirstTry;
  html +=
      QStringLiteral("<p>Od %1 do %2: %3%4, %5, napoprvé správně %6.</p>")
          .arg(entries.front().r->time.toString(kDay), entries.back().r->time.toString(kDay),
               classReport ? Pupils(static_cast<qint64>(logs.size())) + QStringLiteral(", ")
                           : QString(),
               Games(static_cast<qint64>(games.size())), Words(static_cast<qint64>(entries.size())),
               Percent(firstTry, static_cast<int>(entries.size())));

  if (classReport) html += PupilsTable(logs, entries);

  // Per period (day, week or month) and list.
  const Period period = ChoosePeriod(days);
  struct PeriodList {
    // A set, because each game brings many records here and should be counted once.
    std::set<GameKey> games;
    int words = 0, firstTry = 0, points = 0;
  };
  std::map<std::pair<QDate, QString>, PeriodList> periods;
  for (const Entry& e : entries) {
    // The key sets the order of the table as well: by the start of the period, then by the list.
    PeriodList& d = periods[{PeriodStart(e.r->gameStart.date(), period), e.r->list}];
    d.games.insert({e.pupil, e.r->gameStart});
    ++d.words;
    d.firstTry += e.r->result == outcome::kFirstTry;
    d.points += e.r->points;
  }
  std::vector<QString> rows;
  for (const auto& [key, d] : periods)
    rows.push_back(Cell(PeriodLabel(key.first, period)) + Cell(key.second) +
                   NumberCell(static_cast<qint64>(d.games.size())) + NumberCell(d.words) +
                   NumberCell(d.firstTry) + Cell(Percent(d.firstTry, d.words), true) +
                   NumberCell(d.points));
  // Indexed by the value of Period, so these arrays, and the chart's headings further down, must
  // keep the order Day, Week, Month.
  const QString periodHead[] = {QStringLiteral("Den"), QStringLiteral("Týden"),
                                QStringLiteral("Měsíc")};
  const QString periodHeading[] = {QStringLiteral("Po dnech a seznamech"),
                                   QStringLiteral("Po týdnech a seznamech"),
                                   QStringLiteral("Po měsících a seznamech")};
  html += QStringLiteral("<h2>%1</h2>").arg(periodHeading[static_cast<int>(period)]) +
          Table({periodHead[static_cast<int>(period)], QStringLiteral("Seznam"),
                 QStringLiteral("Her"), QStringLiteral("Slov"), QStringLiteral("Napoprvé"),
                 QStringLiteral("Úspěšnost"), QStringLiteral("Body")},
                rows);

  // Copied out in the order of GameKey, which is by time; both kinds of chart expect that.
  std::vector<GamePoints> ordered;
  for (const auto& [key, g] : games) ordered.push_back(g);
  if (ordered.size() <= kMaxChartGames) {
    html += QStringLiteral("<h2>Body za hru</h2>") +
            PointsChart(GameDots(ordered, classReport), QStringLiteral("Body za hru v čase"));
  } else {
    // Many games: one dot per period, never finer than a day.
    std::set<std::pair<QDate, QString>> chartDays;
    // The key is left empty, so the lists do not matter and ChoosePeriod counts days alone. Thirty
    // pupils who each played on the same 3 days make 90 games, too many for a dot each, but only 3
    // dots by day.
    for (const GamePoints& g : ordered) chartDays.insert({g.start.date(), QString()});
    const Period chartPeriod = ChoosePeriod(chartDays);
    const QString heading[] = {QStringLiteral("Průměr bodů za hru po dnech"),
                               QStringLiteral("Průměr bodů za hru po týdnech"),
                               QStringLiteral("Průměr bodů za hru po měsících")};
    const QString& h = heading[static_cast<int>(chartPeriod)];
    html += QStringLiteral("<h2>%1</h2>").arg(h) + PointsChart(PeriodDots(ordered, chartPeriod), h);
  }

  // Words missed most often: every try that was not right at the first go.
  struct Missed {
    QString question;
    int tries = 0, wrong = 0, hinted = 0, unfinished = 0;
    // Tries right at the first go are in "tries" but not here, so a word that was always right
    // gets 0 and is left out of the table.
    int missed() const { return wrong + hinted + unfinished; }
  };
  std::map<QString, Missed> words;
  for (const Entry& e : entries) {
    // Keyed by the answer alone: a word that occurs in several lists has one row, with its tries
    // added up. The question shown is that of the latest record, as the entries are in time order.
    Missed& m = words[e.r->answer];
    m.question = e.r->question;
    ++m.tries;
    m.wrong += e.r->result == outcome::kWrong;
    m.hinted += e.r->result == outcome::kWithHints;
    m.unfinished += e.r->result == outcome::kUnfinished;
  }
  std::vector<std::pair<QString, Missed>> missed;
  for (const auto& [word, m] : words)
    if (m.missed() > 0) missed.emplace_back(word, m);
  std::stable_sort(missed.begin(), missed.end(), [](const auto& a, const auto& b) {
    return a.second.missed() > b.second.missed();
  });
  if (missed.size() > kTopRows) missed.resize(kTopRows);
  // The vector is used again for each table that follows; without clearing it, the rows of the
  // previous table would come first.
  rows.clear();
  for (const auto& [word, m] : missed)
    rows.push_back(Cell(word) + Cell(m.question) + NumberCell(m.tries) + NumberCell(m.wrong) +
                   NumberCell(m.hinted) + NumberCell(m.unfinished));
  html += QStringLiteral("<h2>Slova, která dělala potíže</h2>");
  html += rows.empty() ? QStringLiteral("<p class=\"note\">Všechna slova napoprvé správně.</p>")
                       : Table({QStringLiteral("Slovo"), QStringLiteral("Otázka"),
                                QStringLiteral("Pokusů"), QStringLiteral("Chyba"),
                                QStringLiteral("S nápovědou"), QStringLiteral("Nedokončeno")},
                               rows);

  // Letters confused: the letter that belonged in the cell and the one typed instead.
  auto sorted = Confusions(entries);
  if (sorted.size() > kTopRows) sorted.resize(kTopRows);
  rows.clear();
  for (const auto& [pair, count] : sorted)
    rows.push_back(Cell(pair.first) + Cell(pair.second) + NumberCell(count));
  html += QStringLiteral("<h2>Zaměňovaná písmena</h2>");
  html += rows.empty() ? QStringLiteral("<p class=\"note\">Žádné chybně napsané písmeno.</p>")
                       : Table({QStringLiteral("Mělo být"), QStringLiteral("Napsáno"),
                                QStringLiteral("Kolikrát")},
                               rows);
  html += RulesTable(entries);
  html += UnsavedTable(logs, options);
  return html + QStringLiteral("</body></html>\n");
}

namespace {

const QString kCommand = QStringLiteral("hadanka --report: ");

// The command's exit codes: 2 for arguments it cannot use, 1 when no page could be made from them,
// 0 once the page is written.
int ReportUsage() {
  PrintLine(stderr, QStringLiteral("použití: hadanka --report [--since RRRR-MM-DD] "
                                   "[-o SOUBOR.html] [--log [JMÉNO=]SOUBOR.csv|SLOŽKA]..."));
  return 2;
}

// A day written 2026-12-18 or, the Czech way, 18.12.2026 (spaces allowed after the dots).
QDate ParseDay(QString text) {
  // With the spaces gone, "18. 12. 2026" matches "d.M.yyyy". A day that does not exist, such as
  // 31.2.2026, fits neither format and comes back as an invalid date, which the caller must test
  // for.
  text.remove(u' ');
  for (const char* format : {"yyyy-MM-dd", "d.M.yyyy"})
    if (QDate d = QDate::fromString(text, QString::fromLatin1(format)); d.isValid()) return d;
  return {};
}

// Why an input file cannot be read, wholly in Czech.
QString ReadRefusal(const QString& path, const platform::files::InputFile& file) {
  if (file.problem == platform::files::InputProblem::Unreadable)
    return path + QStringLiteral(" nelze přečíst: ") + CzechReason(file.errorNumber);
  return QString::fromStdString(
      platform::files::describeInCzech(path.toStdString(), file, kMaxResultsLogBytes));
}

// The pupil a log belongs to: its owner's full name (or login name).
QString OwnerName(const QString& path) {
  struct stat st {};
  // stat follows a symbolic link, so the owner is that of the file it leads to. If the file cannot
  // be examined, its own name has to do.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QFileInfo(path).baseName();
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // An account that does not exist is no error for getpwuid_r: it returns 0 and leaves the result
  // null, so both must be tested. Files of deleted accounts end up here and are shown by their
  // number, such as "uživatel 1001".
  if (::getpwuid_r(st.st_uid, &pw, buffer, sizeof buffer, &found) != 0 || !found)
    return QStringLiteral("uživatel %1").arg(st.st_uid);
  // The field holds the full name followed by other data after commas: "Pupil One,Room 2,," gives
  // "Pupil One". The strings of pw lie in the local buffer, so they are copied into a QString
  // before returning.
  const QString full = QString::fromUtf8(pw.pw_gecos).section(u',', 0, 0).trimmed();
  return full.isEmpty() ? QString::fromUtf8(pw.pw_name) : full;
}

struct LogSource {
  QString pupil;  // given by the teacher, else empty
  QString path;
  // Decides what an unreadable log means: one found in a search is reported and skipped, one named
  // by the teacher ends the command.
  bool searched = false;  // found in a folder, not named
  QString home;           // for one found: the first folder below the one searched
};

// A side file is read together with its log. Taken for a log of its own, it would add a pupil who
// does not exist.
bool IsSideFile(const QString& name) {
  return name.endsWith(QStringLiteral("-neulozene.csv"));
}

// The logs in a folder: every vysledky.csv below it (homes keep theirs in
// .local/share/hadanka), and every other CSV file right in it (logs a teacher gathered).
// Symbolic links to folders are not followed, so a loop cannot hold the search.
void SearchFolder(const QString& folder, int depth, const QString& home,
                  std::vector<LogSource>& found, QStringList& unreadable) {
  QDir dir(folder);
  // A folder that may not be read is noted and the search goes on with the others, so one closed
  // home does not spoil the report of a class.
  if (!dir.isReadable()) {
    unreadable << folder;
    return;
  }
  // Hidden entries are needed because the logs lie under ".local". Leaving out "." and ".." keeps
  // the search from entering the same folder again, and the order by name makes the result
  // repeatable.
  const QFileInfoList entries = dir.entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (e.isSymLink() && e.isDir()) continue;
    if (e.isDir()) {
      if (depth < kSearchDepth)
        SearchFolder(e.filePath(), depth + 1, depth == 0 ? e.fileName() : home, found, unreadable);
    } else if (e.fileName() == QLatin1String("vysledky.csv") ||
               (depth == 0 && e.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 &&
                !IsSideFile(e.fileName()))) {
      // A file right in the searched folder has no home, so its own name without the extension
      // takes that place: "trida.2b.csv" gives "trida.2b".
      found.push_back({QString(), e.filePath(), true, depth == 0 ? e.completeBaseName() : home});
    }
  }
}

// Pupils named after the owners of their logs; where two logs have one owner (logs a teacher
// copied, homes that one account owns), the home's folder or the file names them instead.
void NamePupils(const std::vector<LogSource>& sources, std::vector<PupilLog>& logs) {
  // The names have to be counted over all logs first, since only then is it known whether an owner
  // occurs twice. Logs the teacher named are not counted. Both vectors must run in step, the
  // source at an index belonging to the log at the same index.
  std::map<QString, int> uses;
  for (std::size_t i = 0; i < logs.size(); ++i)
    if (sources[i].pupil.isEmpty()) ++uses[logs[i].pupil = OwnerName(sources[i].path)];
  for (std::size_t i = 0; i < logs.size(); ++i) {
    if (!sources[i].pupil.isEmpty()) {
      logs[i].pupil = sources[i].pupil;
    } else if (uses[logs[i].pupil] > 1) {
      const QFileInfo f(sources[i].path);
      // The home comes first. A log named directly has none, and if it bears the usual file name
      // its whole path is shown, because the bare name would be the same for each of them.
      logs[i].pupil = !sources[i].home.isEmpty()                      ? sources[i].home
                      : f.fileName() == QLatin1String("vysledky.csv") ? f.filePath()
                                                                      : f.completeBaseName();
    }
  }
}

// Writes the page; on failure says why, in Czech.
bool WritePage(const QString& path, const QString& html) {
  namespace files = platform::files;
  const std::string name = QFile::encodeName(path).toStdString();
  QString reason;
  if (!files::refusal(name).empty()) {
    reason = CzechReason(EISDIR);
  } else {
    files::OutputFile page = files::OutputFile::create(name);
    const QByteArray bytes = html.toUtf8();
    // The calls run in this order and stop at the first that fails. Only a successful commit
    // counts as a written page. The view passed to append points into bytes, which therefore has
    // to be a variable that outlives the call.
    if (page.open() &&
        page.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) &&
        page.commit())
      return true;
    reason = page.errorNumber() != 0 ? CzechReason(page.errorNumber())
                                     : QStringLiteral("zápis se nepodařil");
  }
  // Passing both texts to one arg call fills the two markers in a single pass, so a "%2" in the
  // path stays as it is.
  PrintLine(stderr, kCommand + QStringLiteral("stránku %1 nelze zapsat: %2").arg(path, reason));
  return false;
}

}  // namespace

// Works in stages: the arguments are turned into a list of sources, each source is read together
// with its side file, the pupils are named, and one page is written for all of them. Bad arguments
// are refused before any log is read.
int RunReportCommand(const QStringList& arguments) {
  ReportOptions options;
  QString output = QStringLiteral("report.html");
  std::vector<LogSource> sources;
  QStringList unreadableFolders;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // An option that stands last without its value matches none of the branches below and ends in
    // the usage text.
    const bool hasValue = i + 1 < arguments.size();
    if (a == QLatin1String("--since") && hasValue) {
      options.since = ParseDay(arguments[++i]);
      if (!options.since.isValid()) {
        PrintLine(
            stderr,
            kCommand + QStringLiteral("neplatné datum „%1“, má být RRRR-MM-DD").arg(arguments[i]));
        return 2;
      }
    } else if (a == QLatin1String("-o") && hasValue) {
      output = arguments[++i];
      if (output.isEmpty()) {
        PrintLine(stderr, kCommand + QStringLiteral("není určen soubor stránky"));
        return 2;
      }
    } else if (a == QLatin1String("--log") && hasValue) {
      // NAME=FILE names the pupil; a path that exists as written is taken whole.
      LogSource source{QString(), arguments[++i], false, QString()};
      const qsizetype eq = source.path.indexOf(u'=');
      // "2B=logs/a.csv" gives the pupil "2B" and the path "logs/a.csv". In "logs/a=b.csv" there is
      // a slash before the sign, so it is all path, and so is a text that begins with the sign.
      if (eq > 0 && !source.path.left(eq).contains(u'/') && !QFileInfo::exists(source.path)) {
        source.pupil = source.path.left(eq).trimmed();
        source.path = source.path.mid(eq + 1);
      }
      if (source.path.isEmpty()) return ReportUsage();
      if (QFileInfo(source.path).isDir()) {
        // SearchFolder only appends, so the sources from this index on are the ones this folder
        // gave. That shows whether it held any log, and which ones get the name given by the
        // teacher.
        const std::size_t before = sources.size();
        SearchFolder(source.path, 0, QString(), sources, unreadableFolders);
        if (sources.size() == before) {
          PrintLine(stderr,
                    kCommand +
                        QStringLiteral("ve složce %1 není žádný soubor výsledků").arg(source.path));
          return 1;
        }
        if (!source.pupil.isEmpty())
          for (std::size_t k = before; k < sources.size(); ++k) sources[k].pupil = source.pupil;
      } else {
        sources.push_back(source);
      }
    } else {
      return ReportUsage();
    }
  }
  // Must be settled before the default log is added in the next step, which makes the list
  // non-empty.
  const bool ownLog = sources.empty();
  if (ownLog) sources.push_back({QString(), DefaultResultsLogPath(), false, QString()});
  for (const QString& folder : unreadableFolders)
    PrintLine(stderr,
              kCommand + QStringLiteral("složku %1 nelze projít, chybí oprávnění").arg(folder));

  std::vector<PupilLog> logs;
  std::vector<LogSource> read;
  std::size_t recordCount = 0;
  for (const LogSource& source : sources) {
    const auto file = platform::files::readInputFile(QFile::encodeName(source.path).toStdString(),
                                                     kMaxResultsLogBytes);
    PupilLog log;
    if (file.ok()) {
      // When one's own log does not exist yet, this is passed over and the log stays empty but is
      // still added below, so the page is written and says there are no results.
      log.records = ReadResultsLog(QByteArray::fromStdString(file.bytes));
    } else if (!(ownLog && file.problem == platform::files::InputProblem::Missing)) {
      // No game played yet leaves no log of one's own; a log named or found must be read.
      PrintLine(stderr, kCommand + ReadRefusal(source.path, file));
      if (!source.searched) return 1;
      continue;
    }
    const QString sidePath = UnsavedResultsPath(source.path);
    const auto side = platform::files::readInputFile(QFile::encodeName(sidePath).toStdString(),
                                                     kMaxResultsLogBytes);
    // The side file is compared with the records read above, so the log has to come first. Trouble
    // with a side file is only reported; the log itself still gets into the page.
    if (side.ok())
      log.unsaved =
          UnsavedRecords(log.records, ReadResultsLog(QByteArray::fromStdString(side.bytes)));
    else if (side.problem != platform::files::InputProblem::Missing)
      PrintLine(stderr, kCommand + ReadRefusal(sidePath, side));
    // Counts what was read from the files; the day given by --since is applied later, while the
    // page is built.
    recordCount += log.records.size();
    // The log and its source are added together, and a skipped source adds neither. NamePupils
    // pairs them by index and depends on it.
    logs.push_back(std::move(log));
    read.push_back(source);
  }
  // Reached when a search found logs but not one of them could be read; each was already reported
  // above.
  if (logs.empty()) {
    PrintLine(stderr, kCommand + QStringLiteral("žádný soubor výsledků se nedal přečíst"));
    return 1;
  }
  // A single log stays unnamed, as its page has no place for a pupil, and the system's accounts
  // need not be asked.
  if (logs.size() > 1) NamePupils(read, logs);

  if (!WritePage(output, BuildReportHtml(logs, options))) return 1;
  std::size_t unsaved = 0;
  for (const PupilLog& log : logs) unsaved += log.unsaved.size();
  // One log is named by its path, several only by the number of pupils.
  const QString from = logs.size() == 1
                           ? QStringLiteral(" z ") + read.front().path
                           : QStringLiteral(", ") + Pupils(static_cast<qint64>(logs.size()));
  PrintLine(stdout, QStringLiteral("Zpráva: %1 (%2%3)")
                        .arg(QFileInfo(output).absoluteFilePath(),
                             Records(static_cast<qint64>(recordCount)), from));
  if (unsaved > 0)
    PrintLine(stdout, QStringLiteral("Neuložené výsledky: %1, jsou v závěru zprávy")
                          .arg(Records(static_cast<qint64>(unsaved))));
  return 0;
}

}  // namespace hadanka
