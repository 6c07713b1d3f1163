// SPDX-License-Identifier: GPL-3.0-or-later
// The generator on a small word list: which lines it writes, in which order, and that they
// make the engine read every word as the ear hears it.
#include "tools/dictgen/Generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frontend/Dictionary.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Ear.h"
#include "tools/dictgen/Loanwords.h"

namespace mluvix::dictgen {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

GeneratorInput fixture() {
  GeneratorInput in;
  for (const char* w : {"dub", "holub", "zub", "klub", "lidský", "lidstvo", "sousedský", "vchod",
                        "ahoj", "mama", "seitz"})
    in.stems.push_back(fromUtf8(w));
  in.running = {
      {u"b", 10},        // a word of one letter that the ending *b would spoil
      {u"vchodský", 4},  // two corrections meet: vch and ds
      {u"dub", 3},
      {u"hvozd", 1},  // wrong after the patterns but too rare for an entry of its own
  };
  return in;
}

std::vector<std::string> lines(const std::vector<DictionaryLine>& generated) {
  std::vector<std::string> out;
  for (const auto& l : generated) out.push_back(toUtf8(l.key) + " " + toUtf8(l.replacement));
  return out;
}

TEST(Generator, WholeWordsFirstThenPatternsThenLoanParts) {
  GeneratorReport report;
  const auto generated = lines(GenerateDictionary(fixture(), {}, &report));
  ASSERT_GE(generated.size(), 4u);
  // Most frequent whole word first; the frequent word with two corrections respelt whole.
  EXPECT_EQ(generated[0], "b b");
  EXPECT_EQ(generated[1], "vchodský fchotský");
  EXPECT_EQ(generated[2], "*ds* ts");  // three words: kept
  EXPECT_EQ(generated[3], "*b p");     // four words: kept
  // vch occurs in one stem and one frequent word only: no pattern; the loan parts follow.
  EXPECT_EQ(generated[4],
            toUtf8(LoanLines().front().key) + " " + toUtf8(LoanLines().front().replacement));
  EXPECT_EQ(generated.size(), 4 + LoanLines().size());
  EXPECT_EQ(report.wholeWords, 2u);
  EXPECT_EQ(report.patterns, 2u);
  EXPECT_EQ(report.wrongWithLines, 2u);  // vchod and hvozd
}

TEST(Generator, TheLinesCorrectTheWordsAndNothingElse) {
  const GeneratorInput in = fixture();
  const std::string text = FormatDictionary(GenerateDictionary(in));
  Ear rules;
  Ear corrected(ParseDictionary(text));
  for (const char* w :
       {"dub", "holub", "klub", "lidský", "sousedský", "vchodský", "b", "ahoj", "seitz"}) {
    const std::u16string word = fromUtf8(w);
    EXPECT_EQ(toUtf8(corrected.Hear(word)), toUtf8(rules.Hear(RespellByEar(word)))) << w;
  }
  // The same lists give the same file, byte for byte.
  EXPECT_EQ(FormatDictionary(GenerateDictionary(in)), text);
}

TEST(Generator, APatternThatSpoilsTooMuchIsNarrowedByALetter) {
  // *z -> s would spoil the names ending in tz (one sound, kept as written); *az -> as does not.
  GeneratorInput in;
  for (const char* w :
       {"kaz", "vaz", "mraz", "pískaz", "seitz", "moritz", "fritz", "heintz", "kurtz", "lentz",
        "schultz", "hertz", "wentz", "dietz", "kreutz", "benz", "uz"})
    in.stems.push_back(fromUtf8(w));
  GeneratorLimits limits;
  limits.spoilRatio = 1;
  const auto generated = lines(GenerateDictionary(in, limits));
  EXPECT_NE(std::find(generated.begin(), generated.end(), "*az as"), generated.end());
  EXPECT_EQ(std::find(generated.begin(), generated.end(), "*z s"), generated.end());
}

TEST(Generator, FormatsOneLineAnEntry) {
  EXPECT_EQ(FormatDictionary({{u"kde", u"gde"}, {u"*b", u"p"}}), "kde gde\n*b p\n");
  EXPECT_EQ(FormatDictionary({}), "");
}

}  // namespace
}  // namespace mluvix::dictgen
