// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix units and mluvix numbers, run as separate processes against the built engine, with
// a small voice and dictionary written by the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/engine/voice/VoiceFixture.h"
#include "tests/tools/mluvix/RunTool.h"

namespace {

namespace fs = std::filesystem;

// Errors are left out of the output, so a case expecting "" checks that nothing reaches standard
// output, whatever message goes to standard error. An exit code of -1 means the process could not
// be started or did not end normally.
mluvix::testing::ToolRun mluvix(const std::string& args) {
  return mluvix::testing::runMluvix(args, "", false);
}

class UnitsVerb : public ::testing::Test {
 protected:
  // Runs before each test. folder_ has to be set first, because both voices and the dictionary are
  // written into it.
  void SetUp() override {
    folder_ = mluvix::testing::freshFolder("units-verb");
    voice_ = mluvix::testing::VoiceFixture()
                 .voiced(u"ma", 10, {2, 6})
                 .parameter(u"pitch_deg", 30)
                 .write(folder_, "fixture")
                 .string();
    // Written as raw bytes because the dictionary is in Windows-1250, where \xec is one byte for
    // ě; the same letter in UTF-8 would take two. It makes "pes" come out as the units of "mamě".
    mluvix::testing::VoiceFixture::writeFile(folder_ / "dict.def",
                                             "pes mam\xec\r\n");  // Windows-1250 "mamě"
    // None of the voice's units: for words spelt letter by letter.
    empty_ = mluvix::testing::VoiceFixture().write(folder_, "letters").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  // Paths that the tests paste unquoted into a shell command, so they must hold no spaces or shell
  // characters.
  std::string voice_;
  std::string empty_;
};

// 2147483648 is 2^31, one more than a signed 32-bit integer holds. A missing argument ends with
// exit code 2 and no output.
TEST_F(UnitsVerb, Numbers) {
  const struct {
    const char* args;
    int exitCode;
    const char* out;
  } cases[] = {
      {"numbers a12b", 0, "|a dvanáct b|\n"},
      {"numbers 100", 0, "| sto |\n"},
      {"numbers ahoj", 0, "|ahoj|\n"},
      {"numbers 2147483648", 0,
       "| dva sto čtyřicetsedum čtyřista osumdesáttři šestset čtyřicetosum |\n"},
      {"numbers", 2, ""},
  };
  for (const auto& c : cases) {
    const auto r = mluvix(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(r.output, c.out) << c.args;
  }
}

// Exit code 2 stands for arguments that are missing or malformed, 1 for a voice or dictionary path
// that does not exist. With --class the closing pause follows every word, so "máma a" in class 1
// gives two lines that both end in "-,70,0".
TEST_F(UnitsVerb, WordsClassesTempoVoiceAndDictionary) {
  const std::string voice = " --voice " + voice_;
  const std::string letters = " --voice " + empty_;
  const std::string dict = " --dict " + (folder_ / "dict.def").string();
  const struct {
    std::string args;
    int exitCode;
    std::string out;
  } cases[] = {
      {"units" + voice + " máma", 0, "|ma,.5,2,0 ma,.25,3,8|\n"},
      {"units" + voice + " --class 1 máma a", 0,
       "|ma,.5,2,0 ma,.25,11,12 -,70,0|\n|a,.99,11,6 -,70,0|\n"},
      {"units" + voice + " --class 3 --tempo 10 máma", 0, "|ma,.5,2,0 ma,.25,3,4 -,20,0|\n"},
      {"units" + letters + " kde", 0, "|k,1,1,0 -,10,0 d,1,0,0 e,.97,1,20|\n"},
      {"units" + letters + dict + " pes", 0, "|m,1,0,0 a,.98,2,8 m,.5,0,15 ně,.25,0,15|\n"},
      {"units" + letters, 2, ""},
      {"units --class x a", 2, ""},
      {"units --text a b", 2, ""},
      {"units --voice " + (folder_ / "none").string() + " a", 1, ""},
      {"units --dict " + (folder_ / "none.def").string() + " a", 1, ""},
  };
  for (const auto& c : cases) {
    const auto r = mluvix(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_EQ(r.output, c.out) << c.args;
  }
}

TEST_F(UnitsVerb, NumbersAboveThirtyTwoBitsAreSpokenInGroups) {
  // 2,000,000,000,000: "dva" and four groups of three zeros, each group followed by a pause.
  const auto r = mluvix("units --voice " + empty_ + " --class 1 2000000000000");
  EXPECT_EQ(r.exitCode, 0);
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(r.output.rfind("|-,2,1,0 d,1,0,0 v,1,0,1 a,", 0), 0u) << r.output;
  EXPECT_TRUE(r.output.ends_with(" -,70,0|\n")) << r.output;
  std::size_t groupPauses = 0;
  // The pause that opens the output follows "|" and not a space, so it is not counted: one after
  // "dva" and one after each of four groups make five. ++at steps past a match, or find would
  // return it again.
  for (std::size_t at = 0; (at = r.output.find(" -,2,1,", at)) != std::string::npos; ++at)
    ++groupPauses;
  EXPECT_EQ(groupPauses, 5u) << r.output;
  std::size_t zeros = 0;
  for (std::size_t at = 0; (at = r.output.find(" n,1,0,", at)) != std::string::npos; ++at) ++zeros;
  EXPECT_EQ(zeros, 12u) << r.output;
}

// The single quotes keep the text one shell argument. The comma gives class 3 and a pause of 40,
// the full stop class 1 and a pause of 70, and neither mark stays in the printed word.
TEST_F(UnitsVerb, TextGivesEveryCutWordWithItsClass) {
  const auto r = mluvix("units --voice " + empty_ + " --text 'Kde, tady.'");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output,
            "|Kde|\t3\t|k,1,1,0 -,10,0 d,1,0,0 e,.97,1,16 -,40,0|\n"
            "|tady|\t1\t|t,1,12,0 a,.98,1,8 d,1,0,8 y,.95,11,26 -,70,0|\n");
}

}  // namespace
