// SPDX-License-Identifier: GPL-3.0-or-later
// `hadanka --check --rady`: every word of a list with its pitfalls and the sentence each gets,
// read before a lesson; an English list gets none; the program's option and its refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "game/play/SpellingHintsData.h"
#include "game/teacher/HintsCheck.h"
#include "tests/game/teacher/RunHadanka.h"

namespace hadanka {
namespace {

// Compares the hints text for small lists, line by line, with the exact Czech lines expected,
// using the spelling data from the source tree. Most tests go through describe, which runs the
// list check on text in memory and passes its report to DescribeHints. The last test runs the
// whole program instead and looks at its output and exit status. A change to the wording or to the
// spelling data can therefore break these tests.
const spelling::SpellingData& shipped() {
  // Loaded on the first call and kept for the whole run, so the returned reference stays valid
  // between tests.
  static const auto data = LoadSpellingData(QStringLiteral(MLUVIX_SOURCE_DIR "/game/data"));
  return *data;
}

// The list comes from the argument, and the path only supplies the name in the heading:
// "/x/seznam.txt" is shown as "seznam.txt".
QStringList describe(const char* list) {
  const ListCheckReport report = CheckWordList(list, 17);
  return DescribeHints(QStringLiteral("/x/seznam.txt"), report, shipped());
}

TEST(HintsCheck, EachWordWithItsPitfallsAndSentences) {
  EXPECT_EQ(describe("*rady\nStrom;dub\nKam chodíme;kino\nBarva;zelená\nCo je dole;údolí\n"),
            (QStringList{
                QStringLiteral("Rady pro seznam „seznam.txt“:"),
                QStringLiteral("ř. 2 DUB"),
                QStringLiteral("  3. písmeno B (místo P): „na konci zní p, ale píše se b: zkus "
                               "slovo prodloužit, duby“"),
                QStringLiteral("ř. 3 KINO"),
                QStringLiteral("  2. písmeno I (místo Y): „toto slovo se píše s i, je to výjimka“"),
                QStringLiteral("ř. 4 ZELENÁ: bez pravopisných úskalí"),
                QStringLiteral("ř. 5 ÚDOLÍ"),
                QStringLiteral("  1. písmeno Ú (místo Ů): „na začátku slova se píše ú“"),
                QStringLiteral("  5. písmeno Í (místo Ý): bez rady"),
            }));
}

// The missing option only adds a note; the hints follow all the same, so a teacher can see them
// before switching the option on.
TEST(HintsCheck, AListWithoutTheOptionIsShownWithANote) {
  EXPECT_EQ(describe("Strom;dub\n"),
            (QStringList{
                QStringLiteral("Rady pro seznam „seznam.txt“:"),
                QStringLiteral("  seznam nemá řádek *rady, hra tyto rady neřekne"),
                QStringLiteral("ř. 1 DUB"),
                QStringLiteral("  3. písmeno B (místo P): „na konci zní p, ale píše se b: zkus "
                               "slovo prodloužit, duby“"),
            }));
}

// Here the note ends the text: DOG is not even listed.
TEST(HintsCheck, AnEnglishListGetsNoHints) {
  EXPECT_EQ(
      describe("*english\nPes anglicky;dog\n"),
      (QStringList{QStringLiteral("Rady pro seznam „seznam.txt“:"),
                   QStringLiteral("  seznam je anglický (*english), rady se v něm nedávají")}));
}

using hadanka::testing::Hadanka;
using hadanka::testing::Outcome;

TEST(HintsCheck, TheProgramPrintsTheHintsAfterTheCheck) {
  const Outcome r = Hadanka("--check --rady '" MLUVIX_SOURCE_DIR "/wordlists/škola.txt'");
  EXPECT_EQ(r.status, 0) << r.out;
  const auto check = r.out.find("seznam je v pořádku");
  const auto hints = r.out.find("Rady pro seznam „škola.txt“:");
  // Both have to be found before their positions are compared: npos is the largest value, so a
  // missing heading would pass as coming after the check.
  ASSERT_NE(check, std::string::npos) << r.out;
  ASSERT_NE(hints, std::string::npos) << r.out;
  EXPECT_LT(check, hints);
  EXPECT_NE(r.out.find("  3. písmeno Ž (místo Š): „před k zní š, ale píše se ž: zkus jiný tvar, "
                       "tužek“"),
            std::string::npos)
      << r.out;
  // Without --rady the check prints no hints.
  EXPECT_EQ(Hadanka("--check '" MLUVIX_SOURCE_DIR "/wordlists/škola.txt'").out.find("Rady"),
            std::string::npos);
  // The option alone, with no list to read, is refused with status 2.
  EXPECT_EQ(Hadanka("--check --rady").status, 2);
}

}  // namespace
}  // namespace hadanka
