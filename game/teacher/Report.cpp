/*
 * Turns the results log into one HTML page and saves it. RunReportCommand reads the options, loads
 * the log, has ReadResultsLog make records of it and writes the text that BuildReportHtml returns.
 * BuildReportHtml first drops the records before the chosen day, then gathers the figures for its
 * sections in separate passes over the rest. The sections are appended to one string, so their
 * order in the code is their order on the page. Small helpers make the cells, tables and SVG chart
 * and escape the log's text on its way in.
 */
#include "game/teacher/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "game/teacher/Console.h"

namespace hadanka {
namespace {

// The chart's drawing area in CSS pixels, and how many of the most frequent rows a table shows.
constexpr int kChartWidth = 760, kChartHeight = 280, kChartLeft = 48, kChartBottom = 40,
              kChartTop = 16, kChartRight = 36;
constexpr std::size_t kTopRows = 15;

// Words, questions and list names are plain text, so a "<" or "&" in them must not be read as
// markup.
QString Escaped(const QString& s) {
  return s.toHtmlEscaped();
}

// Adding 0.5 before the cut to int rounds to the nearest whole: 2 of 3 is 66.67, becomes 67.17 and
// gives "67 %". A whole of zero gives a dash instead of a division by zero.
QString Percent(int part, int whole) {
  return whole == 0
             ? QStringLiteral("–")
             : QString::number(static_cast<int>(100.0 * part / whole + 0.5)) + QStringLiteral(" %");
}

// Takes raw text and escapes it here; escaping it beforehand would show the entities on the page.
// With number set, the cell gets the class that the style aligns to the right.
QString Cell(const QString& s, bool number = false) {
  return (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + Escaped(s) +
         QStringLiteral("</td>");
}

// The headings are plain text and are escaped here, but each row must already be finished markup,
// a run of Cell results, because it goes in unchanged. The cells of a row have to follow the order
// of head.
QString Table(const QStringList& head, const std::vector<QString>& rows) {
  QString t = QStringLiteral("<table><thead><tr>");
  for (const QString& h : head) t += QStringLiteral("<th>") + Escaped(h) + QStringLiteral("</th>");
  t += QStringLiteral("</tr></thead><tbody>");
  for (const QString& r : rows) t += QStringLiteral("<tr>") + r + QStringLiteral("</tr>");
  return t + QStringLiteral("</tbody></table>");
}

// One game's total, summed over its words; the chart draws one dot from each.
struct GamePoints {
  QDateTime start;
  QString list;
  int points = 0;
};

// Points of each game, in time order, as a line chart with a dot per game.
QString PointsChart(const std::vector<GamePoints>& games) {
  const int w = kChartWidth - kChartLeft - kChartRight;
  const int h = kChartHeight - kChartTop - kChartBottom;
  int top = 1;
  for (const GamePoints& g : games) top = std::max(top, g.points);
  // A round upper bound for the axis: 5, 10, 20, 50, 100 …
  int axis = 5;
  // Tries 1, 2, 5, then 10, 20, 50 and so on until a value reaches top. For top 37 nothing fits at
  // base 1, then 10 and 20 are too small and 50 is taken. The break leaves only the inner loop;
  // the outer one ends because axis is no longer below top.
  for (int base = 1; axis < top; base *= 10)
    for (int m : {1, 2, 5})
      if (m * base >= top && m * base >= 5) {
        axis = m * base;
        break;
      }
  // Games are spaced evenly by their place in the order, not by the time between them: three games
  // stand at 48, 386 and 724. A single game is put in the middle, which also avoids dividing by
  // zero.
  const auto x = [&](std::size_t i) {
    return kChartLeft +
           (games.size() < 2 ? w / 2.0 : w * static_cast<double>(i) / (games.size() - 1));
  };
  // SVG counts y downwards, so the height is subtracted: 0 points lie at 240, the bottom of the
  // drawing area, and a value equal to axis lies at 16, its top.
  const auto y = [&](int points) { return kChartTop + h - h * static_cast<double>(points) / axis; };

  QString svg =
      QStringLiteral(
          "<svg id=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
          "height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" aria-labelledby=\"chart-title\">"
          "<title id=\"chart-title\">Body za hru v čase</title>")
          .arg(kChartWidth)
          .arg(kChartHeight);
  // Six grid lines from zero to the top, each with its value: an axis of 50 gives 0, 10, 20, 30,
  // 40 and 50.
  for (int step = 0; step <= 5; ++step) {
    const int value = axis * step / 5;  // the axis is 5, 10, 20, 50 …: whole steps
    const double yy = y(value);
    svg += QStringLiteral("<line class=\"grid\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>")
               .arg(kChartLeft)
               .arg(yy, 0, 'f', 1)
               .arg(kChartLeft + w);
    // The label ends 6 pixels left of the grid line, and the 4 added to y move the text's baseline
    // down so that the number looks centred on the line.
    svg += QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(kChartLeft - 6)
               .arg(yy + 4, 0, 'f', 1)
               .arg(value);
  }
  QString points;
  for (std::size_t i = 0; i < games.size(); ++i)
    points += QStringLiteral("%1,%2 ").arg(x(i), 0, 'f', 1).arg(y(games[i].points), 0, 'f', 1);
  svg += QStringLiteral("<polyline class=\"line\" points=\"%1\"/>").arg(points.trimmed());
  // At most about eight date labels under the axis, so that they never overlap.
  const std::size_t every = std::max<std::size_t>(1, (games.size() + 7) / 8);
  for (std::size_t i = 0; i < games.size(); ++i) {
    // The title inside the circle is what browsers show when the pointer rests on the dot: the
    // game's start, list and points. The dots come after the polyline in the markup and so are
    // painted over it.
    svg += QStringLiteral(
               "<circle class=\"dot\" cx=\"%1\" cy=\"%2\" r=\"5\"><title>%3 – %4: %5 "
               "b.</title></circle>")
               .arg(x(i), 0, 'f', 1)
               .arg(y(games[i].points), 0, 'f', 1)
               .arg(Escaped(games[i].start.toString(QStringLiteral("d. M. yyyy H:mm"))),
                    Escaped(games[i].list))
               .arg(games[i].points);
    if (i % every == 0)
      svg +=
          QStringLiteral("<text class=\"axis\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
              .arg(x(i), 0, 'f', 1)
              .arg(kChartTop + h + 22)
              .arg(Escaped(games[i].start.toString(QStringLiteral("d. M."))));
  }
  return svg + QStringLiteral("</svg>");
}

// The selectors must match what the code above and below writes: the id "chart", the classes
// "grid", "axis", "line" and "dot" in PointsChart, "n" in Cell and "note" in BuildReportHtml. The
// text is put into the page's style element as it stands.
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

}  // namespace

QString BuildReportHtml(const std::vector<WordResult>& all, const ReportOptions& options) {
  std::vector<WordResult> records;
  // The day that counts is the one on which the word ended. A word finished after midnight is thus
  // kept even if its game began the day before, and the table by days then lists it under that
  // earlier day.
  for (const WordResult& r : all)
    if (!options.since.isValid() || r.time.date() >= options.since) records.push_back(r);

  QString html = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width\">"
                     "<title>Hádanka – výsledky</title><style>%1</style></head><body>"
                     "<h1>Hádanka – výsledky</h1>")
                     .arg(QString::fromUtf8(kStyle));
  // An empty selection ends here with a short note and a complete page. The code below relies on
  // this, since front() and back() need at least one record.
  if (records.empty()) {
    html += QStringLiteral("<p class=\"note\">Zatím tu nejsou žádné výsledky");
    if (options.since.isValid())
      html += QStringLiteral(" od ") + options.since.toString(QStringLiteral("d. M. yyyy"));
    return html + QStringLiteral(".</p></body></html>\n");
  }

  // Games, in the order they began.
  std::map<QDateTime, GamePoints> games;
  // The start time is the game's identity, so all words with the same start add to one entry. The
  // map sorts by that time, which keeps the chart in time order whatever the order of the records.
  for (const WordResult& r : records) {
    GamePoints& g = games[r.gameStart];
    g.start = r.gameStart;
    g.list = r.list;
    g.points += r.points;
  }
  int firstTry = 0;
  // The comparison counts as 1 or 0, so the sum is the number of words right at the first go. The
  // later passes count in the same way.
  for (const WordResult& r : records) firstTry += r.result == outcome::kFirstTry;
  // The two dates are those of the first and last records in file order, not the earliest and
  // latest found by comparing.
  html += QStringLiteral("<p>Od %1 do %2: %3 her, %4 slov, napoprvé správně %5.</p>")
              .arg(records.front().time.toString(QStringLiteral("d. M. yyyy")),
                   records.back().time.toString(QStringLiteral("d. M. yyyy")))
              .arg(games.size())
              .arg(records.size())
              .arg(Percent(firstTry, static_cast<int>(records.size())));

  // Per day and list.
  struct DayList {
    // A set, because every word of a game brings the same start time: ten words from one game
    // still count as one game.
    std::set<QDateTime> games;
    int words = 0, firstTry = 0, points = 0;
  };
  // The pair as key sorts the rows by day first and by list name within a day.
  std::map<std::pair<QDate, QString>, DayList> days;
  for (const WordResult& r : records) {
    DayList& d = days[{r.gameStart.date(), r.list}];
    d.games.insert(r.gameStart);
    ++d.words;
    d.firstTry += r.result == outcome::kFirstTry;
    d.points += r.points;
  }
  std::vector<QString> rows;
  for (const auto& [key, d] : days)
    rows.push_back(Cell(key.first.toString(QStringLiteral("d. M. yyyy"))) + Cell(key.second) +
                   Cell(QString::number(d.games.size()), true) +
                   Cell(QString::number(d.words), true) + Cell(QString::number(d.firstTry), true) +
                   Cell(Percent(d.firstTry, d.words), true) +
                   Cell(QString::number(d.points), true));
  html += QStringLiteral("<h2>Po dnech a seznamech</h2>") +
          Table({QStringLiteral("Den"), QStringLiteral("Seznam"), QStringLiteral("Her"),
                 QStringLiteral("Slov"), QStringLiteral("Napoprvé"), QStringLiteral("Úspěšnost"),
                 QStringLiteral("Body")},
                rows);

  // The chart wants a vector, so the map's values are copied out in key order by a lambda called
  // on the spot.
  html += QStringLiteral("<h2>Body za hru</h2>") + PointsChart([&] {
            std::vector<GamePoints> v;
            for (const auto& [start, g] : games) v.push_back(g);
            return v;
          }());

  // Words missed most often: every try that was not right at the first go.
  struct Missed {
    QString question;
    int tries = 0, wrong = 0, hinted = 0, unfinished = 0;
    int missed() const { return wrong + hinted + unfinished; }
  };
  // Keyed by the answer, so the same word from different lists or games is counted together. If
  // its question differed, the one from the last record is shown.
  std::map<QString, Missed> words;
  for (const WordResult& r : records) {
    Missed& m = words[r.answer];
    m.question = r.question;
    ++m.tries;
    m.wrong += r.result == outcome::kWrong;
    m.hinted += r.result == outcome::kWithHints;
    m.unfinished += r.result == outcome::kUnfinished;
  }
  std::vector<std::pair<QString, Missed>> missed;
  for (const auto& [word, m] : words)
    if (m.missed() > 0) missed.emplace_back(word, m);
  // The entries arrive sorted by word, and the stable sort keeps that order among words missed
  // equally often, so the same log gives the same table.
  std::stable_sort(missed.begin(), missed.end(), [](const auto& a, const auto& b) {
    return a.second.missed() > b.second.missed();
  });
  // The size is checked first because resize would also lengthen a shorter list, filling it with
  // empty rows.
  if (missed.size() > kTopRows) missed.resize(kTopRows);
  rows.clear();
  for (const auto& [word, m] : missed)
    rows.push_back(Cell(word) + Cell(m.question) + Cell(QString::number(m.tries), true) +
                   Cell(QString::number(m.wrong), true) + Cell(QString::number(m.hinted), true) +
                   Cell(QString::number(m.unfinished), true));
  html += QStringLiteral("<h2>Slova, která dělala potíže</h2>");
  html += rows.empty() ? QStringLiteral("<p class=\"note\">Všechna slova napoprvé správně.</p>")
                       : Table({QStringLiteral("Slovo"), QStringLiteral("Otázka"),
                                QStringLiteral("Pokusů"), QStringLiteral("Chyba"),
                                QStringLiteral("S nápovědou"), QStringLiteral("Nedokončeno")},
                               rows);

  // Letters confused: the letter that belonged in the cell and the one typed instead.
  std::map<std::pair<QString, QString>, int> confusions;
  // A record holds at most one pair of letters, and both must be present to count. The expected
  // letter comes first in the key, as in the table's columns.
  for (const WordResult& r : records)
    if (!r.typedWrong.isEmpty() && !r.expected.isEmpty()) ++confusions[{r.expected, r.typedWrong}];
  // A map cannot be ordered by its counts, so the pairs are copied into a vector, sorted with the
  // highest count first and cut to the same number of rows as above.
  std::vector<std::pair<std::pair<QString, QString>, int>> sorted(confusions.begin(),
                                                                  confusions.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > kTopRows) sorted.resize(kTopRows);
  rows.clear();
  for (const auto& [pair, count] : sorted)
    rows.push_back(Cell(pair.first) + Cell(pair.second) + Cell(QString::number(count), true));
  html += QStringLiteral("<h2>Zaměňovaná písmena</h2>");
  html += rows.empty() ? QStringLiteral("<p class=\"note\">Žádné chybně napsané písmeno.</p>")
                       : Table({QStringLiteral("Mělo být"), QStringLiteral("Napsáno"),
                                QStringLiteral("Kolikrát")},
                               rows);
  return html + QStringLiteral("</body></html>\n");
}

namespace {

// Returns the exit status for bad usage, so that the caller can print the help and leave in one
// statement.
int ReportUsage() {
  PrintLine(
      stderr,
      QStringLiteral(
          "použití: hadanka --report [--since RRRR-MM-DD] [-o SOUBOR.html] [--log SOUBOR.csv]"));
  return 2;
}

// A day written 2026-12-18 or, the Czech way, 18.12.2026 (spaces allowed after the dots).
QDate ParseDay(QString text) {
  // With the spaces gone, "18. 12. 2026" becomes "18.12.2026" and fits the second format. The
  // first format that gives a real day wins; if neither does, the invalid date returned is the
  // sign of failure.
  text.remove(u' ');
  for (const char* format : {"yyyy-MM-dd", "d.M.yyyy"})
    if (QDate d = QDate::fromString(text, QString::fromLatin1(format)); d.isValid()) return d;
  return {};
}

}  // namespace

// Expects only what follows --report: any argument it does not know, --report itself included,
// ends in the usage text.
int RunReportCommand(const QStringList& arguments) {
  ReportOptions options;
  options.logPath = DefaultResultsLogPath();
  QString output = QStringLiteral("report.html");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // An option at the very end has no value, matches none of the branches below and so falls
    // through to the usage text.
    const bool hasValue = i + 1 < arguments.size();
    if (a == QLatin1String("--since") && hasValue) {
      // Stepping i here takes the value, so the loop does not see it as an option; the message
      // below then quotes arguments[i], the rejected text.
      options.since = ParseDay(arguments[++i]);
      if (!options.since.isValid()) {
        PrintLine(stderr, QStringLiteral("hadanka --report: neplatné datum „%1“, má být RRRR-MM-DD")
                              .arg(arguments[i]));
        return 2;
      }
    } else if (a == QLatin1String("-o") && hasValue) {
      output = arguments[++i];
    } else if (a == QLatin1String("--log") && hasValue) {
      options.logPath = arguments[++i];
    } else {
      return ReportUsage();
    }
  }
  QByteArray bytes;
  // A log that does not exist is no error: bytes stays empty and the page says that there are no
  // results yet. Only a log that exists but cannot be opened ends with status 1.
  if (QFile log(options.logPath); log.exists()) {
    if (!log.open(QIODevice::ReadOnly)) {
      PrintLine(stderr, QStringLiteral("hadanka --report: nelze číst %1 (%2)")
                            .arg(options.logPath, log.errorString()));
      return 1;
    }
    bytes = log.readAll();
  }
  const std::vector<WordResult> records = ReadResultsLog(bytes);
  // QSaveFile writes to a temporary file and puts it in place of the output only at commit, so a
  // failed write leaves an earlier report as it was.
  QSaveFile page(output);
  if (!page.open(QIODevice::WriteOnly) ||
      page.write(BuildReportHtml(records, options).toUtf8()) < 0 || !page.commit()) {
    PrintLine(
        stderr,
        QStringLiteral("hadanka --report: nelze zapsat %1 (%2)").arg(output, page.errorString()));
    return 1;
  }
  // The count is that of all records read from the log, before --since leaves any out.
  PrintLine(stdout, QStringLiteral("Zpráva: %1 (%2 záznamů z %3)")
                        .arg(QFileInfo(output).absoluteFilePath())
                        .arg(records.size())
                        .arg(options.logPath));
  return 0;
}

}  // namespace hadanka
