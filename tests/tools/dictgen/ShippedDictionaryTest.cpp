// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped dictionary engine/data/dict.def: what its generator makes of hunspell-cs and
// fortunes-cs, copied into the build tree, and read by the engine and by mluvix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/frontend/Dictionary.h"
#include "platform/text/Text.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/mluvix/RunTool.h"
#include "tools/dictgen/Ear.h"
#include "tools/dictgen/Generator.h"
#include "tools/dictgen/Slovak.h"
#include "tools/dictgen/Sources.h"

namespace mluvix::dictgen {
namespace {

namespace fs = std::filesystem;
using platform::text::fromUtf8;
using platform::text::toUtf8;

const fs::path kShipped = MLUVIX_SOURCE_DIR "/engine/data/dict.def";
const fs::path kHunspell = "/usr/share/hunspell/cs_CZ.dic";
const fs::path kFortunes = "/usr/share/games/fortunes/cs";
const fs::path kSlovakLayer = MLUVIX_SOURCE_DIR "/engine/data/dict-sk.def";
const fs::path kSlovakHunspell = "/usr/share/hunspell/sk_SK.dic";

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedDictionary, IsWhatTheGeneratorMakesOfTheInstalledLists) {
#ifdef MLUVIX_SANITIZED_BUILD
  GTEST_SKIP() << "checked by the optimised build";
#endif
  if (!fs::exists(kHunspell) || !fs::exists(kFortunes))
    GTEST_SKIP() << "hunspell-cs or fortunes-cs is not installed";
  GeneratorInput input;
  input.stems = ReadHunspellStems(kHunspell);
  input.running = ReadFortuneWords(kFortunes);
  const std::string generated = FormatDictionary(GenerateDictionary(input));
  // When this fails after a change of the rules: build/bin/mluvix-dictgen -o engine/data/dict.def
  EXPECT_TRUE(generated == read(kShipped)) << "engine/data/dict.def is out of date";
}

TEST(SlovakLayer, IsWhatTheGeneratorMakesOfTheInstalledLists) {
#ifdef MLUVIX_SANITIZED_BUILD
  GTEST_SKIP() << "checked by the optimised build";
#endif
  if (!fs::exists(kSlovakHunspell) || !fs::exists(kFortunes))
    GTEST_SKIP() << "hunspell-sk or fortunes-cs is not installed";
  GeneratorInput input;
  input.stems = ReadHunspellStems(kSlovakHunspell);
  input.running = ReadFortuneWords(kFortunes, true);
  MakeSlovak(input);
  const std::string generated = FormatDictionary(GenerateDictionary(input, SlovakLimits()));
  // When this fails: build/bin/mluvix-dictgen --slovak -o engine/data/dict-sk.def
  EXPECT_TRUE(generated == read(kSlovakLayer)) << "engine/data/dict-sk.def is out of date";
}

// Read with the layer, Slovak words sound as a Slovak ear wants: de, te, ne, le soft where
// Czech reads them hard, the hard exceptions and loan words hard, voicing as in Czech.
TEST(SlovakLayer, TheEngineReadsAsTheSlovakEarHears) {
  Ear rules;
  Ear slovak(LoadDictionary(kSlovakLayer));
  const struct {
    const char* word;
    const char* czech;  // the Czech rules alone
    const char* heard;  // with the layer
  } cases[] = {
      // (The ear writes a soft syllable of an ě unit as ďje, ťje, ňje.)
      {"dedina", "deďina", "ďjeďina"},
      {"teplo", "teplo", "ťjeplo"},
      {"nebo", "nebo", "ňjebo"},
      {"leto", "leto", "ľeto"},
      {"nebude", "nebude", "ňjebuďje"},
      {"lipa", "lipa", "ľipa"},
      {"kde", "kde", "gďje"},
      {"čítanie", "čitaňije", "čitaňije"},
      {"ten", "ten", "ten"},
      {"teraz", "teraz", "teras"},
      {"jeden", "jeden", "jeden"},
      {"telefón", "telefon", "telefon"},
      {"mladé", "mlade", "mlade"},
  };
  for (const auto& c : cases) {
    const std::u16string word = fromUtf8(c.word);
    EXPECT_EQ(toUtf8(rules.Hear(word)), c.czech) << c.word;
    EXPECT_EQ(toUtf8(slovak.Hear(word)), c.heard) << c.word;
  }
}

TEST(ShippedDictionary, IsCopiedBesideTheBuiltEngine) {
  EXPECT_EQ(read(MLUVIX_BINARY_DIR "/share/mluvix/dict.def"), read(kShipped));
}

TEST(ShippedDictionary, TheEngineReadsAsTheEarHears) {
  Ear rules;
  Ear shipped(LoadDictionary(kShipped));
  const struct {
    const char* word;
    const char* heard;  // with the shipped dictionary
  } cases[] = {
      {"kde", "gde"},
      {"kdo", "gdo"},
      {"nikdy", "ňigdy"},
      {"když", "gdyš"},
      {"dub", "dup"},
      {"vůz", "vus"},
      {"svatba", "svadba"},
      {"prosba", "prozba"},
      {"sbírka", "zbirka"},
      {"babka", "bapka"},
      {"obchod", "opchot"},
      {"vchod", "fchot"},
      {"nejhezčí", "nejhesči"},
      {"odpověď", "otpovjeť"},
      {"diktát", "dyktat"},
      {"politika", "polityka"},
      // Left as the rules read them: native soft syllables and the one-letter prepositions.
      {"dítě", "ďiťje"},
      {"tichý", "ťichi"},
      {"poctivý", "pocťivi"},
      {"z", "z"},
      {"v", "v"},
      {"k", "k"},
      {"s", "s"},
      {"b", "b"},
  };
  for (const auto& c : cases) {
    const std::u16string word = fromUtf8(c.word);
    EXPECT_EQ(toUtf8(shipped.Hear(word)), c.heard) << c.word;
    EXPECT_EQ(shipped.Hear(word), rules.Hear(RespellByEar(word))) << c.word;
  }
}

// mluvix as a user runs it, with the shipped dictionary on (the tests' environment leaves it
// out) and a voice of single letters, so that every unit shows.
class ShippedDictionaryInTheTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-shipped");
    // A voice file of no units at all: each letter is spoken as its own unit.
    std::ofstream(folder_ / "letters.idx", std::ios::binary);
    std::ofstream(folder_ / "letters.vce", std::ios::binary);
    fs::create_directories(folder_ / "config" / "mluvix");
  }
  void TearDown() override { mluvix::testing::removeScratchFolder(folder_); }
  mluvix::testing::ToolRun units(const std::string& words) {
    return mluvix::testing::runMluvix(
        "units --voice " + (folder_ / "letters").string() + " " + words,
        "MLUVIX_SHIPPED_DICTIONARY=on XDG_CONFIG_HOME=" + (folder_ / "config").string(), false);
  }
  fs::path folder_;
};

TEST_F(ShippedDictionaryInTheTool, CorrectsTheWordsAndAUsersEntryWins) {
  const auto before = units("kde dub svatba diktát");
  ASSERT_EQ(before.exitCode, 0);
  EXPECT_EQ(before.output,
            "|g,1,1,0 d,1,0,0 e,.97,1,20|\n"
            "|d,1,0,0 u,.98,1,10 p,1,0,10|\n"
            "|s,1,0,0 v,1,0,5 a,.96,1,10 d,1,0,10 b,1,0,10 a,.94,1,25|\n"
            "|d,1,0,0 y,.98,1,5 k,1,1,5 t,1,12,5 a,.99,1,20 t,1,0,20|\n");

  // The user's own file comes first: its entry wins over the shipped one for kde only.
  std::ofstream(folder_ / "config" / "mluvix" / "dict.def") << "kde tady\n";
  const auto after = units("kde dub");
  ASSERT_EQ(after.exitCode, 0);
  EXPECT_EQ(after.output,
            "|t,1,12,0 a,.98,1,8 d,1,0,8 y,.95,1,22|\n"
            "|d,1,0,0 u,.98,1,10 p,1,0,10|\n");
}

TEST(LongNumbers, AreSpokenIntoAWaveFile) {
  if (!fs::exists(MLUVIX_BINARY_DIR "/share/mluvix/Male.idx"))
    GTEST_SKIP() << "the build made no default voice";
  const fs::path folder = mluvix::testing::makeScratchFolder("mluvix-long-number");
  const fs::path wav = folder / "x.wav";
  const auto r = mluvix::testing::runMluvix("say 1234567890123 -w " + wav.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string bytes = read(wav);
  ASSERT_GT(bytes.size(), 44u);
  // More than two seconds of samples, not all of them silent.
  EXPECT_GT(bytes.size() - 44, 2u * 44100u);
  EXPECT_NE(bytes.find_first_not_of('\0', 44), std::string::npos);
  mluvix::testing::removeScratchFolder(folder);
}

}  // namespace
}  // namespace mluvix::dictgen
