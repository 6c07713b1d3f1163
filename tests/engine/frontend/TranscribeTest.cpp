// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frontend/Transcribe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/text/Text.h"

namespace mluvix {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

// An engine with the front end's tables and a voice that has exactly the named units.
struct FrontEnd {
  explicit FrontEnd(std::vector<std::u16string> units = {}, std::int32_t pitchRange = 30) {
    FillDecrementTable(engine.frontend.decrements);
    BuildNumeralTables(engine.frontend.numerals);
    engine.voiceParams.PITCH_DEGRADATION = pitchRange;
    engine.voice.UnitIndex.clear();
    for (auto& name : units) engine.voice.UnitIndex.push_back({std::move(name), 0, 1});
    engine.voice.UnitIndex.push_back({});
    IndexUnits(engine.voice);
  }
  std::string units(const char* word, std::int16_t cls = 0) {
    return toUtf8(TranscribeWord(engine, fromUtf8(word), cls));
  }
  Engine engine;
};

struct Case {
  const char* word;
  std::int16_t cls;
  std::vector<std::u16string> voice;
  const char* expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    FrontEnd fe(c.voice);
    EXPECT_EQ(fe.units(c.word, c.cls), c.expected) << c.word << " class " << c.cls;
  }
}

TEST(Transcribe, VowelsFactorsAndPitch) {
  check({
      // Pitch marks give 0.5 (long) or 0.3 (short), less the position decrement.
      {"máma", 0, {u"ma", u"!ma"}, "ma,.5,2,0 ma,.25,3,8"},
      {"a", 0, {u"!a"}, "a,.29,11,2"},
      {"á", 0, {u"!a"}, "a,.5,11,2"},
      // Without pitch marks the factor starts at 1.
      {"a", 0, {}, "a,.99,11,2"},
      // The pitch offset k / L x 30 rounds halves to even (22.5 -> 22).
      {"akdo", 0, {}, "a,.99,11,2 -,10,0 k,1,1,2 d,1,0,2 o,.95,1,22"},
      // After a vowel: state 3, and 0.15 off a factor above 0.35 unless the vowel is e or a.
      {"ao", 0, {}, "a,.99,2,2 o,.84,3,15"},
      {"ie", 0, {}, "i,.99,2,2 je,.84,3,15"},  // e after a unit ending in i becomes je
      {"ae", 0, {}, "a,.99,2,2 e,.99,3,15"},   // e and a keep their factor after a vowel
      // A long vowel loses a fifth of the decrement: 1 - 0.01 / 5 rounds to 1.
      {"á", 0, {}, "a,1,11,2"},
      {"tý", 0, {u"ty"}, "ty,1,3,0"},
      // Past 12 letters the decrement is p x 0.01, and 0.01 where that exceeds 0.1.
      {"abrakadabrabum",
       0,
       {},
       "a,.99,11,2 b,1,0,2 r,1,0,2 a,.96,1,6 k,1,1,6 a,.94,1,11 d,1,0,11 a,.92,1,15 b,1,0,15 "
       "r,1,0,15 a,.99,1,21 b,1,0,21 u,.99,2,26 m,1,11,28"},
      // Two-letter units beginning with a sonorant take their state from the previous kind.
      {"kla", 0, {u"la"}, "k,1,1,0 la,.97,1,10"},
      {"vla", 0, {u"la"}, "v,1,2,0 la,.97,3,10"},
      {"rla", 0, {u"la"}, "r,1,0,0 la,.97,3,10"},
      // A following consonant shifts the state.
      {"bal", 0, {}, "b,1,0,0 a,.98,2,10 l,1,0,20"},
      {"bak", 0, {u"ba"}, "ba,.98,3,0 k,1,1,0"},
      // A space from number expansion becomes "-" with factor 2; the kind stays.
      {"a dva", 0, {}, "a,.99,11,2 -,2,1,2 d,1,0,2 v,1,0,18 a,.95,1,24"},
      {" a", 0, {}, "-,2,1,0 a,.99,1,15"},
  });
}

TEST(Transcribe, PhraseEnds) {
  check({
      {"máma", 1, {u"ma", u"!ma"}, "ma,.5,2,0 ma,.25,11,12"},
      {"máma", 2, {u"ma", u"!ma"}, "ma,.5,2,0 ma,.25,10,-2"},
      {"máma", 3, {u"ma", u"!ma"}, "ma,.5,2,0 ma,.25,3,4"},
      {"a", 1, {u"!a"}, "a,.29,11,6"},
      {"a", 2, {u"!a"}, "a,.29,10,-8"},  // applied twice at the word end
      {"a", 3, {u"!a"}, "a,.29,11,-2"},
      {"bal", 1, {}, "b,1,0,0 a,.98,2,10 l,1,11,22"},
      {"bak", 2, {u"ba"}, "ba,.98,10,-5 k,1,1,-5"},  // no nucleus after ba: its phrase end
      {"am", 0, {}, "a,.99,11,2 m,1,11,15"},
      {"am", 3, {}, "a,.99,11,2 m,1,11,13"},
      {"an", 0, {}, "a,.99,11,2 n,1,0,15"},  // state 11 at the end is for m alone
      {"dě", 0, {u"dě"}, "dě,.29,0,0"},
      {"dě", 1, {u"dě"}, "dě,.29,11,2"},
  });
}

TEST(Transcribe, ConsonantRules) {
  check({
      {"ch", 0, {u"ch"}, "ch,1,0,0"},
      {"cha", 0, {u"ch", u"cha"}, "cha,.97,3,0"},
      {"cha", 0, {u"ch"}, "ch,1,0,0 a,.97,1,10"},
      {"chý", 0, {u"ch", u"chi"}, "chi,.99,3,0"},   // the triple is looked up shortened
      {"cha", 0, {}, "ch,1,0,0 a,.97,1,20"},        // c before h becomes ch; the h is dropped
      {"chla", 0, {u"ch"}, "ch,1,0,0 a,.95,1,15"},  // a sonorant after ch is dropped
      // ch at the word end moves i past the end: not at the end, no phrase end.
      {"ach", 1, {u"ch"}, "a,.99,11,2 ch,1,0,10"},
      {"ax", 0, {}, "a,.99,11,2 k,1,1,2 s,1,0,2"},
      {"aq", 0, {}, "a,.99,11,2 k,1,1,2 v,1,0,15"},
      {"kde", 0, {}, "k,1,1,0 -,10,0 d,1,0,0 e,.97,1,20"},  // the pause after a first k
      {"ti", 0, {}, "ť,1,12,0 i,.99,1,15"},
      {"di", 0, {}, "ď,1,0,0 i,.99,1,15"},
      {"ni", 0, {}, "ň,1,0,0 i,.99,1,15"},
      {"tý", 0, {}, "t,1,12,0 i,1,1,15"},  // only í, i and ě soften; a lone ý reads as i
      {"pa", 0, {}, "p,1,12,0 a,.99,1,15"},
      {"ap", 0, {}, "a,.99,11,2 p,1,0,2"},
      {"za", 0, {}, "z,1,1,0 a,.99,1,15"},
      {"ra", 0, {}, "r,1,0,0 a,.99,1,15"},
      {"ga", 0, {}, "g,1,1,0 a,.99,1,15"},  // any other letter: state 1, kind 3
      {"ša", 0, {u"!š"}, "š,.3,1,0 a,.99,1,15"},
      // ě: after d, n, t, m it stays, otherwise the unit becomes je.
      {"mě", 0, {}, "m,.5,0,0 ně,.29,0,0"},
      {"mě", 1, {}, "m,.5,0,0 ně,.29,11,2"},
      {"bě", 0, {}, "b,1,0,0 je,.99,3,15"},
      {"bě", 0, {u"bě"}, "je,.99,3,0"},  // the pair bě is read as je
      // Characters below 32 are dropped; a word of nothing else yields no units.
      {"a\x01", 0, {}, "a,.99,11,2"},
      {"\x01\x02", 0, {}, ""},
      {"", 0, {}, ""},
  });
}

// Flowing: a word inside a phrase is neither faded in nor out, and the pitch runs on across the
// phrase; the phrase's first and last words keep the described start and end.
TEST(Transcribe, FlowingWordsInsideAPhrase) {
  struct FlowCase {
    const char* word;
    std::int32_t before, after, cls;  // letters of the phrase before and after; 4 in the word
    const char* expected;
  };
  const std::vector<FlowCase> cases = {
      // Alone in its phrase: the described word, its pitch across the word.
      {"máma", 0, 0, 0, "ma,.5,2,0 ma,.25,3,8"},
      {"máma", 0, 0, 1, "ma,.5,2,0 ma,.25,11,12"},
      // Opening a phrase: faded in, not out; the pitch covers the word's share of the phrase.
      {"máma", 0, 4, 0, "ma,.5,2,0 ma,.25,0,4"},
      // Inside: joined at both ends, the pitch from the phrase's letters before it.
      {"máma", 4, 4, 0, "ma,.5,0,10 ma,.25,0,12"},
      // The rules inside the word stay (o between l and m, without a pair, rises afresh).
      {"lom", 4, 4, 0, "l,1,0,10 o,.98,2,13 m,1,0,17"},
      // Closing: joined at its start, the phrase-end rule at its end.
      {"máma", 4, 0, 1, "ma,.5,0,15 ma,.25,11,23"},
      // Joined on, then faded out before a voiceless stop as inside a word.
      {"mapa", 4, 4, 0, "ma,.28,3,10 p,1,12,10 a,.95,1,15"},
      // A vowel opening a word inside a phrase is joined, without the initial accent.
      {"a", 4, 4, 0, "a,.99,0,10"},
      {"a", 0, 4, 0, "a,.99,2,0"},
      // Punctuation closes the phrase whatever follows.
      {"máma", 4, 4, 3, "ma,.5,0,15 ma,.25,3,15"},
  };
  for (const FlowCase& c : cases) {
    FrontEnd fe({u"ma", u"!ma"});
    const WordPlace place = PlaceInPhrase(c.before, 4, c.after, c.cls);
    EXPECT_EQ(toUtf8(TranscribeWord(fe.engine, fromUtf8(c.word), static_cast<std::int16_t>(c.cls),
                                    place)),
              c.expected)
        << c.word << " " << c.before << "/" << c.after << " class " << c.cls;
  }
}

TEST(Transcribe, DictionaryComesFirst) {
  FrontEnd fe;
  fe.engine.frontend.dictionary = {{u"pes", u"ra", 0}};
  EXPECT_EQ(fe.units("Pes"), "r,1,0,0 a,.99,1,15");
}

TEST(Transcribe, PitchRangeComesFromTheVoice) {
  FrontEnd flat({}, 0);
  EXPECT_EQ(flat.units("bal", 1), "b,1,0,0 a,.98,2,0 l,1,11,2");
  FrontEnd wide({}, 100);
  EXPECT_EQ(wide.units("bal"), "b,1,0,0 a,.98,2,33 l,1,0,67");
}

TEST(Transcribe, StopFlagInterrupts) {
  FrontEnd fe;
  fe.engine.queue.StopFlag = true;
  EXPECT_EQ(fe.units("máma"), "");
}

TEST(Transcribe, AssimilateWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"ty", "ty"},    {"dy", "dy"},       {"ny", "ny"},       {"my", "mi"},
      {"y", "i"},      {"ABY", "abi"},     {"wow", "vov"},     {"zpět", "spět"},
      {"vůz", "vůz"},  {"muž", "muš"},     {"ložka", "loška"}, {"žena", "žena"},
      {"led", "let"},  {"odpad", "otpat"}, {"ďk", "ťk"},       {"hk", "chk"},
      {"bůh", "bůch"}, {"ach", "ach"},     {"hra", "hra"},     {"vsak", "fsak"},
      {"lev", "lef"},  {"v", "v"},         {"včera", "fčera"}, {"1+1", "1plus1"},
      {"", ""},
  };
  for (const auto& [word, expected] : cases) {
    EXPECT_EQ(toUtf8(AssimilateWord(fromUtf8(word))), expected) << word;
  }
}

TEST(Transcribe, ShortenLongVowel) {
  const struct {
    const char* unit;
    const char* after;
    bool shortened;
  } cases[] = {
      {"á", "a", true},     {"má", "ma", true},  {"é", "e", true},   {"í", "i", true},
      {"ó", "o", true},     {"ú", "u", true},    {"ů", "u", true},   {"tý", "ty", true},
      {"dý", "dy", true},   {"ný", "ny", true},  {"mý", "mi", true}, {"ý", "i", true},
      {"chý", "chi", true}, {"ab", "ab", false}, {"ě", "ě", false},  {"", "", false},
  };
  for (const auto& c : cases) {
    std::u16string u = fromUtf8(c.unit);
    EXPECT_EQ(ShortenLongVowel(u), c.shortened) << c.unit;
    EXPECT_EQ(toUtf8(u), c.after) << c.unit;
  }
}

TEST(Transcribe, PositionDecrement) {
  DecrementTable t;
  FillDecrementTable(t);
  const struct {
    int L, p;
    double expected;
  } cases[] = {
      {1, 1, 0.01}, {4, 2, 0.02},  {4, 4, 0.05},  {9, 9, 0.04},   {12, 9, 0.1},  {12, 12, 0.05},
      {3, 5, 0},    {13, 5, 0.05}, {13, 10, 0.1}, {13, 11, 0.01}, {20, 3, 0.03},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(PositionDecrement(t, c.L, c.p), c.expected) << c.L << "," << c.p;
  }
  // Only cells with p <= L are filled.
  for (int p = 1; p <= 12; ++p) {
    for (int L = 1; L < p; ++L) EXPECT_EQ(t[p - 1][L - 1], 0.0);
  }
}

TEST(Transcribe, FormatFactor) {
  const std::pair<double, const char*> cases[] = {
      {0.5, ".5"},
      {0.25, ".25"},
      {0.29, ".29"},
      {0.3, ".3"},
      {0.99 - 0.15, ".84"},
      {0.1, ".1"},
      {1, "1"},
      {2, "2"},
      {10, "10"},
      {1.5, "1.5"},
      {70, "70"},
      {2147483647, "2147483647"},
      {1.0 / 3, ".333333333333333"},
      {0.00001, ".00001"},
      {-0.5, "-.5"},
      {0, "0"},
  };
  for (const auto& [f, expected] : cases) {
    EXPECT_EQ(toUtf8(FormatFactor(f)), expected) << f;
  }
}

TEST(Transcribe, IsVowel) {
  const std::pair<const char*, bool> cases[] = {
      {"a", true},   {"Á", true},  {"ě", true},  {"", true},
      {"ou", false}, {"io", true}, {"b", false}, {"y", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsVowel(fromUtf8(text)), expected) << text;
}

}  // namespace
}  // namespace mluvix
