// SPDX-License-Identifier: GPL-3.0-or-later
// The results log opened by a real LibreOffice Calc in a Czech locale, as a teacher opens it:
// the CSV is converted headless to a flat spreadsheet and its cells read back. Points and
// seconds (decimal comma) must come back as numbers, a question with a comma as one text cell,
// also when the import splits at commas as well as at semicolons.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "game/teacher/ResultsLog.h"

// QStrings shown as text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

struct SheetCell {
  QString type;   // office:value-type: float, string, date …
  QString value;  // office:value for a number, else the text
};

// The cells of the first sheet, row by row, with repeated cells spelled out.
std::vector<std::vector<SheetCell>> ReadSheet(const QString& path) {
  QFile f(path);
  std::vector<std::vector<SheetCell>> rows;
  if (!f.open(QIODevice::ReadOnly)) return rows;
  QXmlStreamReader xml(&f);
  SheetCell cell;
  int repeat = 1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("table-row")) rows.emplace_back();
    if (xml.isStartElement() && xml.name() == QLatin1String("table-cell") && !rows.empty()) {
      const auto a = xml.attributes();
      cell = {a.value(QLatin1String("office:value-type")).toString(),
              a.value(QLatin1String("office:value")).toString()};
      const auto repeated = a.value(QLatin1String("table:number-columns-repeated"));
      repeat = repeated.isEmpty() ? 1 : std::min(repeated.toInt(), 64);
    }
    if (xml.isStartElement() && xml.name() == QLatin1String("p") && cell.value.isEmpty())
      cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    if (xml.isEndElement() && xml.name() == QLatin1String("table-cell") && !rows.empty())
      for (int i = 0; i < repeat; ++i) rows.back().push_back(cell);
    if (xml.isEndElement() && xml.name() == QLatin1String("table")) break;
  }
  return rows;
}

}  // namespace

TEST(LogInSpreadsheet, PointsAndSecondsAreNumbersInACzechCalc) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice Calc is not installed (scripts/packages.txt)";
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("vysledky.csv"));
  hadanka::WordResult r;
  r.gameStart = QDateTime(QDate(2026, 12, 7), QTime(8, 5));
  r.time = r.gameStart.addSecs(11);
  r.list = QStringLiteral("zvířata.txt");
  r.question = QStringLiteral("Kdo mňouká, když má hlad");
  r.answer = QStringLiteral("KOČKA");
  r.lettersRight = 5;
  r.points = 5;
  r.seconds = 11.4;
  r.result = hadanka::outcome::kFirstTry;
  hadanka::WordResult second = r;
  second.points = 12;
  second.seconds = 3.5;
  second.rule = QStringLiteral("tvrda-y");
  second.secondTryRight = true;
  ASSERT_TRUE(hadanka::AppendWordResults(log, {r, second}));

  QProcess calc;
  QStringList env = QProcess::systemEnvironment();
  env << QStringLiteral("LC_ALL=cs_CZ.UTF-8") << QStringLiteral("LANG=cs_CZ.UTF-8");
  calc.setEnvironment(env);
  // Separators as a Czech import dialog may offer them: semicolon and comma both ticked.
  calc.start(soffice,
             {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
              QStringLiteral("--headless"), QStringLiteral("--norestore"),
              QStringLiteral("--infilter=CSV:59/44,34,76,1"), QStringLiteral("--convert-to"),
              QStringLiteral("fods"), QStringLiteral("--outdir"), dir.path(), log});
  ASSERT_TRUE(calc.waitForFinished(120000));
  ASSERT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();

  const auto rows = ReadSheet(dir.filePath(QStringLiteral("vysledky.fods")));
  ASSERT_GE(rows.size(), 3u);
  const QStringList header = hadanka::ResultsLogHeader();
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(header.indexOf(QString::fromUtf8(name)));
  };
  ASSERT_GE(rows[0].size(), static_cast<std::size_t>(header.size()));
  EXPECT_EQ(rows[0][0].value, header[0]);  // the byte-order mark is not part of the text
  for (std::size_t i = 0; i < static_cast<std::size_t>(header.size()); ++i)
    EXPECT_EQ(rows[0][i].value, header[static_cast<qsizetype>(i)]);
  const struct {
    std::size_t row;
    double points, seconds;
  } expected[] = {{1, 5, 11.4}, {2, 12, 3.5}};
  for (const auto& e : expected) {
    const auto& row = rows[e.row];
    ASSERT_GE(row.size(), static_cast<std::size_t>(header.size()));
    EXPECT_EQ(row[column("Body")].type, QStringLiteral("float"));
    EXPECT_DOUBLE_EQ(row[column("Body")].value.toDouble(), e.points);
    EXPECT_EQ(row[column("Sekundy")].type, QStringLiteral("float"));
    EXPECT_DOUBLE_EQ(row[column("Sekundy")].value.toDouble(), e.seconds);
    EXPECT_EQ(row[column("Otázka")].type, QStringLiteral("string"));
    EXPECT_EQ(row[column("Otázka")].value, r.question);
    EXPECT_EQ(row[column("Začátek hry")].type, QStringLiteral("date"));
  }
  EXPECT_EQ(rows[2][column("Pravidlo")].value, QStringLiteral("tvrda-y"));
  EXPECT_EQ(rows[2][column("Druhý pokus")].value, QStringLiteral("ano"));
}
