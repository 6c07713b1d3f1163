// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's list check: a fixture per problem names the problem and its line; the example
// lists are clean and read exactly as the game reads them; the printed report is compared as
// text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "game/main/Form1.h"
#include "game/teacher/ListCheck.h"
#include "game/wordlist/WordList.h"

using hadanka::CheckProblem;
using hadanka::CheckWordList;

namespace {

// Runs CheckWordList on fixture files, on text written in the tests and on the example lists, and
// compares the report with what is expected. ProblemFixture is one test body run once for each
// Case, so a new kind of broken list needs a file and a row in the table. Other tests cover the
// entry limit, the encoding and agreement with ReadWordList, the game's own reader. The last ones
// compare the printed and spoken reports word for word and try single characters.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
  // functions. After a failed open the test goes on with empty bytes.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// Only points into the array, so the array must outlive the view; callers keep it in a named
// variable. The explicit size keeps any NUL bytes in the text.
std::string_view View(const QByteArray& b) {
  return {b.constData(), static_cast<std::size_t>(b.size())};
}

QString Fixture(const char* name) {
  return QStringLiteral(MLUVIX_SOURCE_DIR "/tests/game/teacher/lists/") + QString::fromUtf8(name);
}

struct Expected {
  int line;
  CheckProblem kind;
  const char* detail = nullptr;  // UTF-8, or nullptr when not checked
};

// One broken list: its problems in the order the report gives them, and how many entries are still
// read from it.
struct Case {
  const char* file;
  std::vector<Expected> problems;
  int entries;
};

class ProblemFixture : public ::testing::TestWithParam<Case> {};

TEST_P(ProblemFixture, NamesEachProblemAndItsLine) {
  const Case& c = GetParam();
  const QByteArray bytes = ReadFile(Fixture(c.file));
  const auto report = CheckWordList(View(bytes), hadanka::Form1::kCells);
  // Stops the test when the counts differ, since the loop below indexes both lists with the same
  // i.
  ASSERT_EQ(report.problems.size(), c.problems.size());
  for (std::size_t i = 0; i < c.problems.size(); ++i) {
    EXPECT_EQ(report.problems[i].line, c.problems[i].line) << i;
    EXPECT_EQ(report.problems[i].kind, c.problems[i].kind) << i;
    if (c.problems[i].detail) {
      // The left side is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(report.problems[i].detail.toStdString(), c.problems[i].detail) << i;
    }
  }
  EXPECT_EQ(static_cast<int>(report.entries.size()), c.entries);
  EXPECT_FALSE(report.clean());
}

// A line that stops the reading gives two problems on the same line: the cause, then NotRead with
// the number of lines left unread. That is why the first two files have two rows.
INSTANTIATE_TEST_SUITE_P(
    Lists, ProblemFixture,
    ::testing::Values(Case{"bez-stredniku.txt",
                           {{2, CheckProblem::NoSemicolon, "bez středníku"},
                            {2, CheckProblem::NotRead, "1"}},
                           1},
                      Case{"prazdny-radek.txt",
                           {{2, CheckProblem::BlankLine}, {2, CheckProblem::NotRead, "1"}},
                           1},
                      Case{"prazdne-slovo.txt", {{2, CheckProblem::EmptyAnswer}}, 2},
                      Case{"prazdna-otazka.txt", {{2, CheckProblem::EmptyQuestion}}, 2},
                      Case{"nenapsatelne.txt", {{1, CheckProblem::UntypeableLetter, "Ñ"}}, 1},
                      Case{"dlouhe-slovo.txt", {{1, CheckProblem::TooLong, "30"}}, 1},
                      // Spaces around and the case of a question do not make it another question.
                      Case{"stejna-otazka.txt", {{3, CheckProblem::DuplicateQuestion, "1"}}, 3},
                      Case{"spatny-cas.txt", {{1, CheckProblem::BadTime, "*t:5:00"}}, 1},
                      Case{"neznama-volba.txt", {{1, CheckProblem::UnknownOption, "*Mix"}}, 1},
                      Case{"poskozene-kodovani.txt", {{2, CheckProblem::DamagedEncoding}}, 3}),
    [](const auto& param) {
      // Test names may hold only letters, digits and underscores, so "bez-stredniku.txt" becomes
      // "bez_stredniku".
      std::string name = param.param.file;
      name = name.substr(0, name.find('.'));
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST(ListCheck, EntriesPastTheLimitAreNamedOnce) {
  std::string bytes;
  for (int i = 0; i < 503; ++i) bytes += "otázka " + std::to_string(i) + ";slovo\n";
  const auto report = CheckWordList(bytes, hadanka::Form1::kCells);
  EXPECT_EQ(report.entries.size(), 501u);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].line, 502);
  EXPECT_EQ(report.problems[0].kind, CheckProblem::TooManyEntries);
  EXPECT_EQ(report.problems[0].detail, QStringLiteral("2"));
}

TEST(ListCheck, BlankLinesAtTheEndAreNoProblem) {
  // The line ends are CR LF, so a blank line still holds a CR here. A blank line with entries
  // after it is a problem, as prazdny-radek.txt shows.
  EXPECT_TRUE(CheckWordList("a;b\r\n\r\n\r\n", 17).clean());
}

// These bytes are not valid UTF-8, as each high byte is followed by an ASCII character, so the
// reader has to recognise the other encoding. The right answer, KOČKA, shows that it was decoded
// and not merely accepted.
TEST(ListCheck, AWindows1250FileIsNotDamaged) {
  // "Kdo mňouká;kočka" in Windows-1250: each Czech letter is one high byte there.
  const auto report = CheckWordList("Kdo m\xf2ouk\xe1;ko\xe8ka\n", 17);
  EXPECT_TRUE(report.clean());
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.entries[0].answer, QStringLiteral("KOČKA"));
}

// The check reads a list exactly as the game does: same entries, same options.
TEST(ListCheck, ExampleListsAreCleanAndReadAsTheGameReadsThem) {
  const QDir folder(QStringLiteral(MLUVIX_SOURCE_DIR "/wordlists"));
  const QStringList lists = folder.entryList({QStringLiteral("*.txt")}, QDir::Files);
  // Without this an empty or misplaced folder would pass, as the loop would check nothing.
  ASSERT_FALSE(lists.isEmpty());
  for (const QString& name : lists) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = ReadFile(folder.filePath(name));
    const auto report = CheckWordList(View(bytes), hadanka::Form1::kCells);
    const auto game = hadanka::ReadWordList(View(bytes));
    // The message is built only when the expectation fails, so front() is not called on the empty
    // problem list of a clean file.
    EXPECT_TRUE(report.clean()) << hadanka::DescribeProblem(report.problems.front()).toStdString();
    ASSERT_EQ(report.entries.size(), game.entries.size());
    for (std::size_t i = 0; i < game.entries.size(); ++i) {
      EXPECT_EQ(report.entries[i].question, game.entries[i].question);
      EXPECT_EQ(report.entries[i].answer, game.entries[i].word);
    }
    EXPECT_EQ(report.mix, game.mix);
    EXPECT_EQ(report.english, game.english);
    EXPECT_EQ(report.timeSetting, game.timeSetting);
  }
}

TEST(ListCheck, TheReportReadsAsCzechText) {
  const auto report = CheckWordList("*mix\n*t:02:30\nBarva sněhu; bílá \nbez středníku\n;x\n", 17);
  const QStringList expected = {
      QStringLiteral("Seznam „barvy.txt“"),
      QStringLiteral("Volby: slova v náhodném pořadí, čas na hru 02:30"),
      QStringLiteral("  řádek 3: otázka „Barva sněhu“, slovo „BÍLÁ“ (4 písmena)"),
      QStringLiteral("  řádek 4: problém: chybí středník mezi otázkou a slovem, hra tady "
                     "přestane seznam číst"),
      QStringLiteral("  řádek 4: problém: další řádky se nepřečtou: 1 řádek"),
      QStringLiteral("Celkem 1 slovo, 2 problémy.")};
  EXPECT_EQ(hadanka::DescribeCheck(QStringLiteral("barvy.txt"), report), expected);
  // The spoken form gives the full count, 2, but reads out only the first problem.
  EXPECT_EQ(hadanka::SpokenCheckSummary(report),
            QStringLiteral("Seznam má 2 problémy. řádek 4: chybí středník mezi otázkou a slovem, "
                           "hra tady přestane seznam číst"));
}

TEST(ListCheck, TypeableCharacters) {
  // Letters outside the Czech alphabet, such as Ä, Ľ, Ô and Ŕ, count as typeable too. Each
  // character here fits in one QChar, so the loop sees whole letters.
  for (QChar c : QStringLiteral("AZ09 .,?!-ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽÄĽĹÔŔ"))
    EXPECT_TRUE(hadanka::IsTypeableOnCzechKeyboard(c)) << QString(c).toStdString();
  // The tab is here to show that whitespace other than the plain space is refused.
  for (QChar c : QStringLiteral("ÑŁßØ€\t"))
    EXPECT_FALSE(hadanka::IsTypeableOnCzechKeyboard(c)) << QString(c).toStdString();
}

}  // namespace
