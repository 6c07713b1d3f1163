// SPDX-License-Identifier: GPL-3.0-or-later
// How a Czech ear hears a written word: the voicing rules, the loan-word parts, and the faults
// each rule stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "tools/dictgen/Ear.h"
#include "tools/dictgen/Faults.h"
#include "tools/dictgen/Generator.h"
#include "tools/dictgen/Loanwords.h"
#include "tools/dictgen/Voicing.h"

namespace mluvix::dictgen {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

TEST(RespellByEar, VoicingAssimilationAndLoanWords) {
  const struct {
    const char* word;
    const char* heard;
  } cases[] = {
      // k before d, and regressive voicing before b, d, ď, g, z, ž
      {"kde", "gde"},
      {"když", "gdyš"},
      {"leckdo", "lecgdo"},  // c has no voiced letter: it stays, k still voices
      {"svatba", "svadba"},
      {"prosba", "prozba"},
      {"sbírka", "zbírka"},
      {"takže", "tagže"},
      // final devoicing, also of a whole cluster
      {"dub", "dup"},
      {"vůz", "vůs"},
      {"odpověď", "otpověť"},
      {"hvozd", "hvost"},
      {"krev", "kref"},
      {"bůh", "bůch"},
      // devoicing before every voiceless consonant
      {"babka", "bapka"},
      {"obchod", "opchot"},
      {"vtip", "ftip"},
      {"vchod", "fchot"},
      {"nejhezčí", "nejhesčí"},
      {"podstata", "potstata"},
      {"lehce", "lechce"},
      // v and h take voicing but give none; sonorants and vowels stop it
      {"svatý", "svatý"},
      {"tvůj", "tvůj"},
      {"shoda", "shoda"},
      {"kvůli", "kvůli"},
      {"vzduch", "vzduch"},
      {"bezvztažný", "besfstažný"},
      // foreign spellings of one sound, and w read as v
      {"seitz", "seitz"},
      {"wolfgang", "wolvgank"},
      // words of one letter join the next word: left alone
      {"z", "z"},
      {"v", "v"},
      {"k", "k"},
      // loan parts hard, native parts soft
      {"diktát", "dyktát"},
      {"politika", "polityka"},
      {"matematika", "matematyka"},
      {"rádio", "rádyo"},
      {"harmonie", "harmonye"},
      {"aktivní", "aktyvní"},
      {"protivný", "protivný"},
      {"poctivý", "poctivý"},
      {"štika", "štika"},
      {"dítě", "dítě"},
      {"tichý", "tichý"},
      {"hledisko", "hledisko"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(RespellByEar(fromUtf8(c.word))), c.heard) << c.word;
}

TEST(RespellByEar, SegmentsKeepTheirSpelling) {
  const auto segments = VoiceSegments(u"obchodtz");
  std::vector<std::u16string> written, heard;
  for (const auto& s : segments) {
    written.push_back(s.written);
    heard.push_back(s.heard);
  }
  EXPECT_EQ(written, (std::vector<std::u16string>{u"o", u"b", u"ch", u"o", u"d", u"tz"}));
  EXPECT_EQ(heard, (std::vector<std::u16string>{u"o", u"p", u"ch", u"o", u"t", u"tz"}));
}

TEST(LoanWords, NativePartsComeBeforeTheLoanParts) {
  EXPECT_TRUE(IsLoanCandidate(u"diktát"));
  EXPECT_TRUE(IsLoanCandidate(u"festival"));  // a loan part listed before the native -stiv-
  EXPECT_FALSE(IsLoanCandidate(u"závistivý"));
  EXPECT_FALSE(IsLoanCandidate(u"lichotivá"));
  EXPECT_FALSE(IsLoanCandidate(u"dychtivost"));
  EXPECT_TRUE(IsLoanCandidate(u"perspektiva"));
  EXPECT_FALSE(IsLoanCandidate(u"protikorupční"));
  EXPECT_FALSE(IsLoanCandidate(u"dům"));
  // Every line is a valid dictionary line.
  EXPECT_EQ(LoanTable().size(), LoanLines().size());
}

TEST(Ear, HearsTheUnitsWithoutPauses) {
  Ear rules;
  EXPECT_EQ(toUtf8(rules.Hear(u"kde")), "kde");  // its closure pause is not a sound
  EXPECT_EQ(toUtf8(rules.Hear(u"dítě")), "ďiťje");
  EXPECT_EQ(toUtf8(rules.Hear(u"dub")), "dub");
  EXPECT_EQ(toUtf8(rules.Hear(u"")), "");
  EXPECT_EQ(toUtf8(HeardUnits(u"k,1,1,0 -,10,0 d,1,0,0 e,.97,1,20 -,70,0")), "kde");
  Ear corrected(ParseDictionary("kde gde\n"));
  EXPECT_EQ(toUtf8(corrected.Hear(u"kde")), "gde");
}

TEST(Faults, EachRuleIsFoundWhereTheEarDisagrees) {
  using F = RuleFaults;
  const auto flags = [](std::initializer_list<Rule> rules) {
    F f{};
    for (Rule r : rules) f[static_cast<std::size_t>(r)] = true;
    return f;
  };
  const struct {
    const char* heard;
    const char* wanted;
    bool loan;
    F faults;
  } cases[] = {
      {"kde", "gde", false, flags({Rule::KBeforeD})},
      {"kďe", "gďe", false, flags({Rule::KBeforeD})},
      {"dub", "dup", false, flags({Rule::FinalDevoicing})},
      {"svatba", "svadba", false, flags({Rule::RegressiveVoicing})},
      {"babka", "bapka", false, flags({Rule::Devoicing})},
      {"obchot", "opchot", false, flags({Rule::Devoicing})},
      {"bezcelňi", "bescelňi", false, flags({Rule::Devoicing})},
      {"ďiktat", "dyktat", true, flags({Rule::LoanSoftening})},
      {"ďiktat", "dyktat", false, flags({})},  // softness counts only for loan candidates
      {"gde", "gde", false, flags({})},
      // A fault the respelling keeps too (a foreign name) is none.
      {"andrev", "andrev", false, flags({})},
      {"z", "z", false, flags({})},
      // Two at once.
      {"abchazsko", "apchassko", false, flags({Rule::Devoicing})},
      {"kdyb", "gdyp", false, flags({Rule::KBeforeD, Rule::FinalDevoicing})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindFaults(fromUtf8(c.heard), fromUtf8(c.wanted), c.loan), c.faults) << c.heard;
}

}  // namespace
}  // namespace mluvix::dictgen
