// SPDX-License-Identifier: GPL-3.0-or-later
// The two cutting routines on their own: what each cut leaves in QueueWord and PunctClass, and
// where the text ends up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/queue/Phrase.h"
#include "engine/queue/Pipeline.h"
#include "platform/text/Text.h"

namespace mluvix {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

struct Cut {
  std::string word;
  std::int32_t punctClass;
  friend bool operator==(const Cut&, const Cut&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Cut& c) {
    return os << "|" << c.word << "|" << c.punctClass;
  }
};

enum class First { Say, Later };

// Cuts the whole text as the queue does: the first cut by the simple rule after Say (by the
// full rule for text added to an idle queue), every later one by the full rule. Between cuts
// the word is taken away, as synthesis does.
std::vector<Cut> cutAll(Engine& e, std::u16string text, First first) {
  QueueState& q = e.queue;
  q.QueueText = std::move(text);
  q.ReadPos = 1;
  std::vector<Cut> cuts;
  for (int pass = 0; pass < 100000 && !q.QueueText.empty(); ++pass) {
    const auto before = q.CutCount;
    if (pass == 0 && first == First::Say)
      CutFirstWord(e);
    else
      CutNextWord(e);
    if (q.CutCount != before) {
      EXPECT_EQ(q.CutCount, before + 1);
      cuts.push_back({toUtf8(q.QueueWord), q.PunctClass});
    } else {
      EXPECT_TRUE(q.QueueWord.empty());
    }
    q.QueueWord.clear();
  }
  EXPECT_TRUE(q.QueueText.empty());
  EXPECT_EQ(q.ReadPos, 1);
  return cuts;
}

struct CutCase {
  const char* name;
  const char* text;  // UTF-8
  First first;
  std::vector<Cut> expected;
};

class Cutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cutting, CutsTheTextIntoWords) {
  Engine e;
  EXPECT_EQ(cutAll(e, fromUtf8(GetParam().text), GetParam().first), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Cutting,
    ::testing::Values(
        // Say: the first word by the simple rule, then short words join the next one.
        CutCase{"PrepositionJoins",
                "v Praze je hezky",
                First::Say,
                {{"v", 0}, {"Praze", 0}, {"jehezky", 0}}},
        CutCase{"SameTextLater", "v Praze je hezky", First::Later, {{"vPraze", 0}, {"jehezky", 0}}},
        // Numbers above zero stay words of their own; parentheses only separate in the tick.
        CutCase{"NumbersInParentheses", "12 (13)", First::Say, {{"12", 0}, {"13", 0}}},
        CutCase{"ParenthesisOrdinaryInSay", "(5) x", First::Say, {{"(5)", 0}, {"x", 0}}},
        CutCase{"ZeroJoins", "0 a 7 b", First::Later, {{"0a7", 0}, {"b", 0}}},
        CutCase{"LeadingZeros", "00 a 01 b", First::Later, {{"00a", 0}, {"01", 0}, {"b", 0}}},
        CutCase{"AllPiecesShort", "a b c", First::Later, {{"abc", 0}}},
        // Punctuation classes; the cut after a final "?" only empties the text.
        CutCase{"PunctuationClasses",
                "Kdo je tam? Ahoj, pane. Konec: ano",
                First::Later,
                {{"Kdo", 0}, {"jetam", 2}, {"Ahoj", 3}, {"pane", 1}, {"Konec", 1}, {"ano", 0}}},
        CutCase{"QuestionAtEnd", "Jak se máš?", First::Say, {{"Jak", 0}, {"semáš", 2}}},
        // Leading separators: an empty word under the simple rule, skipped by the full rule.
        CutCase{"TwoLeadingSpaces", "  ahoj", First::Say, {{"", 0}, {"ahoj", 0}}},
        CutCase{"PunctuationFirstIsAnEmptyWord", ", ahoj", First::Later, {{"", 3}, {"ahoj", 0}}},
        CutCase{"OnlySeparatorsAndPunctuation", " !. -?", First::Say, {{"", 0}, {"", 1}, {"", 2}}},
        CutCase{"OnlySeparatorsLater", "  \r\n", First::Later, {{"", 0}}},
        CutCase{"OtherSeparators",
                "ano\"ne!tak+asi-snad\r\nkonec",
                First::Later,
                {{"ano", 0}, {"netak", 0}, {"asi", 0}, {"snad", 0}, {"konec", 0}}},
        // Tabs: part of the word in the tick (and skipped before its number), a separator in Say.
        CutCase{"TabInTick", "ab\tcd ef", First::Later, {{"ab\tcd", 0}, {"ef", 0}}},
        CutCase{"TabBeforeNumber", "\t5 x", First::Later, {{"\t5", 0}, {"x", 0}}},
        CutCase{"TabInSay", "ab\tcd", First::Say, {{"ab", 0}, {"cd", 0}}},
        // Exact code units: other characters, also non-ASCII and a surrogate pair, are letters.
        CutCase{"NonAsciiLetters",
                "Žluťoučký kůň; 😀x",
                First::Later,
                {{"Žluťoučký", 0}, {"kůň;", 0}, {"😀x", 0}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CuttingRule, DoesNothingWhileAWordWaitsStoppedOrEmpty) {
  Engine e;
  QueueState& q = e.queue;
  for (auto cut : {CutFirstWord, CutNextWord}) {
    q.QueueText = u"ahoj svete";
    q.ReadPos = 1;
    q.QueueWord = u"waiting";
    cut(e);
    EXPECT_EQ(q.QueueWord, u"waiting");
    EXPECT_EQ(q.ReadPos, 1);

    q.QueueWord.clear();
    q.StopFlag = true;
    cut(e);
    EXPECT_TRUE(q.QueueWord.empty());
    EXPECT_EQ(q.ReadPos, 1);
    q.StopFlag = false;

    q.QueueText.clear();
    cut(e);
    EXPECT_EQ(q.CutCount, 0u);
  }
}

TEST(CuttingRule, ReadPosPointsAfterTheEndingCharacter) {
  Engine e;
  QueueState& q = e.queue;
  q.QueueText = u"ahoj, svete";
  CutNextWord(e);
  EXPECT_EQ(q.QueueWord, u"ahoj");
  EXPECT_EQ(q.PunctClass, 3);
  EXPECT_EQ(q.ReadPos, 6);
  q.QueueWord.clear();
  CutNextWord(e);  // skips the space, then takes the last word and empties the text
  EXPECT_EQ(q.QueueWord, u"svete");
  EXPECT_TRUE(q.QueueText.empty());
  EXPECT_EQ(q.ReadPos, 1);

  // Past the end: text emptied, nothing cut.
  q.QueueWord.clear();
  q.QueueText = u"ne?";
  q.ReadPos = 4;
  const auto before = q.CutCount;
  CutNextWord(e);
  EXPECT_EQ(q.CutCount, before);
  EXPECT_TRUE(q.QueueText.empty());
  EXPECT_EQ(q.ReadPos, 1);
}

// At full capacity ReadPos must never need 32,768.
TEST(CuttingRule, FullCapacityTextEndsCleanly) {
  struct Case {
    const char* name;
    char16_t last;
    std::int32_t punctClass;
  };
  for (const Case& c :
       {Case{"question", u'?', 2}, Case{"space", u' ', 0}, Case{"letter", u'b', 0}}) {
    SCOPED_TRACE(c.name);
    Engine e;
    std::u16string text(kQueueCapacity - 1, u'a');
    text.push_back(c.last);
    auto cuts = cutAll(e, text, First::Later);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].word.size(), c.last == u'b' ? kQueueCapacity : kQueueCapacity - 1);
    EXPECT_EQ(cuts[0].punctClass, c.punctClass);
  }
}

TEST(CuttingRule, TooLongTextSetDirectlyIsHeldToCapacity) {
  Engine e;
  std::u16string text(kQueueCapacity + 100, u'x');
  auto cuts = cutAll(e, text, First::Later);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].word.size(), kQueueCapacity);
}

// Flowing speech: each cut word's place in its phrase, from the words cut before it and the
// text still queued after it ("!" and ";" end a phrase too).
TEST(Phrases, EachCutWordKnowsItsPlaceInThePhrase) {
  struct Place {
    const char* word;
    bool opens, closes;
  };
  const struct {
    const char16_t* text;
    std::vector<Place> words;
  } cases[] = {
      {u"jedna dva tri", {{"jedna", true, false}, {"dva", false, false}, {"tri", false, true}}},
      {u"jedna, dva tri.", {{"jedna", true, true}, {"dva", true, false}, {"tri", false, true}}},
      {u"jedna! dva; tri", {{"jedna", true, true}, {"dva;", true, true}, {"tri", true, true}}},
      {u"slovo", {{"slovo", true, true}}},
      {u"slovo .", {{"slovo", true, true}, {"", true, true}}},
  };
  for (const auto& c : cases) {
    Engine engine;
    QueueState& q = engine.queue;
    q.QueueText = c.text;
    CutFirstWord(engine);
    double pitchFrom = -1;
    for (const Place& expected : c.words) {
      SCOPED_TRACE(platform::text::toUtf8(c.text) + ": " + expected.word);
      EXPECT_EQ(platform::text::toUtf8(q.QueueWord), expected.word);
      const WordPlace place = PlaceQueuedWord(q);
      EXPECT_TRUE(place.flowing);
      EXPECT_EQ(place.opensPhrase, expected.opens);
      EXPECT_EQ(place.closesPhrase, expected.closes);
      EXPECT_EQ(q.WordClosesPhrase, expected.closes);
      // The pitch runs on across the phrase and starts again with the next.
      if (expected.opens) {
        EXPECT_EQ(place.pitchFrom, 0);
      } else {
        EXPECT_GT(place.pitchFrom, pitchFrom);
      }
      pitchFrom = place.pitchFrom;
      q.QueueWord.clear();
      CutNextWord(engine);
    }
    EXPECT_TRUE(q.QueueWord.empty());
    EXPECT_EQ(q.PhraseLetters, 0);
  }
}

}  // namespace
}  // namespace mluvix
