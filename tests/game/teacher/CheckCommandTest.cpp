// SPDX-License-Identifier: GPL-3.0-or-later
// `hadanka --check` as a teacher runs it: the example lists clean (exit 0), the broken ones
// named with their line (exit 1), and with --say -w one WAV file holding a spoken stretch for
// each question and each word.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/game/teacher/RunHadanka.h"

namespace {

using hadanka::testing::Hadanka;
using hadanka::testing::Outcome;
using hadanka::testing::Quote;

// Every name gets a space in front, so the result can be joined straight to the option. A folder
// without matches gives an empty string, and then the command is a bare --check, which exits with
// 2 and fails the test instead of passing it.
std::string Lists(const char* folder, const char* pattern = "*.txt") {
  std::string all;
  const QDir dir(QString::fromUtf8(folder));
  for (const QString& name : dir.entryList({QString::fromLatin1(pattern)}, QDir::Files))
    all += " " + Quote(dir.filePath(name).toStdString());
  return all;
}

const char* kExamples = MLUVIX_SOURCE_DIR "/wordlists";
const char* kBroken = MLUVIX_SOURCE_DIR "/tests/game/teacher/lists";

}  // namespace

TEST(CheckCommand, ExampleListsAreClean) {
  const Outcome r = Hadanka("--check" + Lists(kExamples));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("problém"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Celkem 8 slov, seznam je v pořádku."), std::string::npos) << r.out;
}

TEST(CheckCommand, BrokenListsNameEachProblemAndLine) {
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"bez-stredniku.txt", "řádek 2: problém: chybí středník"},
      {"prazdny-radek.txt", "řádek 2: problém: prázdný řádek"},
      {"prazdne-slovo.txt", "řádek 2: problém: prázdné slovo"},
      {"prazdna-otazka.txt", "řádek 2: problém: prázdná otázka"},
      {"nenapsatelne.txt", "řádek 1: problém: znaky, které žák na české klávesnici nenapíše: „Ñ“"},
      {"dlouhe-slovo.txt", "řádek 1: problém: slovo je dlouhé 30 písmen"},
      {"stejna-otazka.txt", "řádek 3: problém: stejná otázka už je na řádku 1"},
      {"spatny-cas.txt", "řádek 1: problém: špatný zápis času „*t:5:00“, má být *t:00:00"},
      {"neznama-volba.txt", "řádek 1: problém: neznámá volba „*Mix“"},
      {"poskozene-kodovani.txt", "řádek 2: problém: poškozené znaky"},
      {"prazdny-seznam.txt", "problém: v seznamu není žádné slovo, hra by hned skončila"},
      {"ridici-znaky.txt", "otázka „Kdo\\x01 \\x1B[31m\\x7F“"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome r = Hadanka("--check " + Quote(std::string(kBroken) + "/" + c.file));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

// Control characters of a list never reach the terminal raw: a NUL or an escape sequence is
// shown as \xNN.
TEST(CheckCommand, ControlCharactersAreShownEscaped) {
  const Outcome r = Hadanka("--check " + Quote(std::string(kBroken) + "/ridici-znaky.txt"));
  for (char c : r.out) EXPECT_FALSE((c >= 0 && c < 0x20 && c != '\n') || c == 0x7F) << int(c);
}

// "*rady" is an option the check knows: a list with it is clean, and the options say so.
TEST(CheckCommand, SpellingHintsOptionIsKnown) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rady.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("*rady\nKdo štěká;pes\n");
  f.close();
  const Outcome r = Hadanka("--check " + Quote(path.toStdString()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("rady k pravopisu"), std::string::npos) << r.out;
}

// A recording that cannot be written says why, in Czech, and the exit status says so.
TEST(CheckCommand, WriteErrorsSayWhy) {
  const std::string list = Quote(std::string(kExamples) + "/zvířata.txt");
  QTemporaryDir dir;
  const Outcome folder =
      Hadanka("--check --say -w " + Quote(dir.path().toStdString()) + " " + list);
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.out.find(": na místě souboru je složka"), std::string::npos) << folder.out;
  const Outcome nowhere = Hadanka("--check --say -w /nonexistent/x.wav " + list);
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.out.find("složka /nonexistent neexistuje"), std::string::npos) << nowhere.out;
}

TEST(CheckCommand, BadUsageAndMissingFiles) {
  EXPECT_EQ(Hadanka("--check").status, 2);
  EXPECT_EQ(Hadanka("--check --bogus x.txt").status, 2);
  const Outcome missing = Hadanka("--check /nonexistent/seznam.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("soubor /nonexistent/seznam.txt neexistuje"), std::string::npos)
      << missing.out;
  // A folder, and an endless device: refused at once, in Czech only.
  const Outcome folder = Hadanka("--check /tmp");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.out.find("/tmp není obyčejný soubor"), std::string::npos) << folder.out;
  EXPECT_EQ(folder.out.find("directory"), std::string::npos) << folder.out;
  EXPECT_EQ(Hadanka("--check /dev/zero").status, 1);
}

// The spoken list: the stretches of sound between gaps of at least 0.45 s (the check leaves
// 0.6 s between texts; the pauses inside one text are shorter) are one per question and one
// per word.
TEST(CheckCommand, SpokenListHasAStretchPerQuestionAndWord) {
  if (!std::filesystem::exists(MLUVIX_BINARY_DIR "/share/mluvix/Male.idx"))
    GTEST_SKIP() << "the build has no voice";
  QTemporaryDir dir;
  const std::string wav = dir.filePath(QStringLiteral("barvy.wav")).toStdString();
  const Outcome r = Hadanka("--check --say -w " + Quote(wav) + " " +
                            Quote(std::string(kExamples) + "/barvy.txt"));
  ASSERT_EQ(r.status, 0) << r.out;
  QFile f(QString::fromStdString(wav));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The samples start after a 44-byte WAV header and take two bytes each. The check also keeps the
  // sample count below from going negative.
  ASSERT_GT(bytes.size(), 44);
  const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData() + 44);
  const qsizetype n = (bytes.size() - 44) / 2;
  // The gap is counted in samples: 0.45 s at 22050 samples a second is 9922 after the integer
  // division. Samples within 63 of zero count as silence.
  constexpr int kQuiet = 64, kGap = 22050 * 45 / 100;
  // Begins as if a full gap had just passed, so a sound at the very start of the file counts as a
  // stretch.
  int stretches = 0, quietRun = kGap;
  for (qsizetype i = 0; i < n; ++i) {
    if (std::abs(samples[i]) < kQuiet) {
      ++quietRun;
      continue;
    }
    // A stretch is counted at its first loud sample, and only if the silence before it was long
    // enough. A gap of 0.6 s is 13230 samples and starts a new stretch; a pause of 0.2 s is 4410
    // and does not.
    if (quietRun >= kGap) ++stretches;
    quietRun = 0;
  }
  EXPECT_EQ(stretches, 2 * 8);  // barvy.txt: 8 questions, 8 words
}
