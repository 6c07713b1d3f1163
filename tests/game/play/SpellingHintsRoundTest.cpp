// Spelling hints in the rules core: with "*rady" a wrong letter that is a known pitfall gets
// the hint sound, the rule and one more try at the same cell; the log learns the rule and how
// the try went; a second wrong letter, a letter no rule explains and a list without "*rady"
// go the described way.
#include <gtest/gtest.h>

#include "game/play/Round.h"
#include "game/play/SpellingHintsData.h"
#include "game/speech/CharName.h"
#include "game/wordlist/WordList.h"

namespace {

using hadanka::play::Cue;
using hadanka::play::LogEvent;
using hadanka::play::Reaction;
using hadanka::play::Round;
using hadanka::play::Sound;
using hadanka::play::WordEnd;

const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 30, 0));

Round Opened(const char* lines) {
  hadanka::BuildCharacterNames();
  Round round;
  // The shipped data as the game reads it from its folder, given here before the list opens.
  round.spellingData = hadanka::LoadSpellingData(QStringLiteral(MLUVIX_SOURCE_DIR "/game/data"));
  EXPECT_TRUE(round.spellingData);
  round.BeginOpen();
  round.Open(hadanka::ReadWordList(lines), QStringLiteral("l.txt"), QStringLiteral("00:00:00"),
             kNow);
  return round;
}

Reaction TypeAll(Round& round, const QString& text) {
  Reaction all;
  for (QChar c : text) all.Append(round.Type(c));
  return all;
}

std::vector<LogEvent> Logged(const Reaction& r) {
  std::vector<LogEvent> events;
  for (const Cue& c : r.cues)
    if (c.kind == Cue::Kind::Log) events.push_back(c.log);
  return events;
}

std::vector<LogEvent::Kind> Kinds(const Reaction& r) {
  std::vector<LogEvent::Kind> kinds;
  for (const LogEvent& e : Logged(r)) kinds.push_back(e.kind);
  return kinds;
}

using K = LogEvent::Kind;

TEST(SpellingHintsRound, AWrongYGetsTheRuleAndOneMoreTry) {
  Round round = Opened("*rady\nČím píšeme;sešit\n");
  TypeAll(round, QStringLiteral("seš"));
  const Reaction wrong = round.Type(u'y');
  EXPECT_EQ(wrong.Sounds(), std::vector<Sound>{Sound::Shake});
  EXPECT_EQ(wrong.Said(), QStringList{QStringLiteral("Po měkké souhlásce eš se píše měkké i")});
  EXPECT_EQ(Kinds(wrong), (std::vector<K>{K::LetterWrong, K::RuleGiven}));
  EXPECT_EQ(Logged(wrong)[1].first, QStringLiteral("mekka-souhlaska"));
  EXPECT_FALSE(round.wordDone);
  EXPECT_TRUE(round.cellShown[3].isEmpty());  // nothing revealed
  EXPECT_EQ(round.cursorPos, 3);
  EXPECT_EQ(round.wordPoints, 0);  // a wrong letter still costs the points so far

  const Reaction again = TypeAll(round, QStringLiteral("it"));
  const auto events = Logged(again);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, K::LetterRight);
  EXPECT_EQ(events[1].kind, K::SecondTry);
  EXPECT_TRUE(events[1].right);
  EXPECT_TRUE(round.wordDone);
  EXPECT_EQ(events.back().kind, K::WordEnded);
  EXPECT_EQ(events.back().end, WordEnd::WithHints);  // not at the first try
  EXPECT_EQ(round.score, 2);
  EXPECT_EQ(again.Sounds(), std::vector<Sound>{Sound::Success});
}

TEST(SpellingHintsRound, ASecondWrongLetterEndsTheWordAsDescribed) {
  Round round = Opened("*rady\nČím píšeme;sešit\n");
  TypeAll(round, QStringLiteral("sešy"));
  const Reaction second = round.Type(u'y');
  EXPECT_EQ(second.Sounds(), std::vector<Sound>{Sound::Fail});
  EXPECT_EQ(second.Said(), QStringList{QStringLiteral("SEŠIT")});
  EXPECT_EQ(Kinds(second), (std::vector<K>{K::SecondTry, K::LetterWrong, K::WordEnded}));
  EXPECT_FALSE(Logged(second)[0].right);
  EXPECT_TRUE(round.wordDone);
  EXPECT_EQ(round.cellShown[3], QStringLiteral("I"));
}

TEST(SpellingHintsRound, OneRuleAWordThenTheDescribedWay) {
  Round round = Opened("*rady\nStrom;dub\nStrom;dub\n");
  TypeAll(round, QStringLiteral("du"));
  EXPECT_EQ(
      round.Type(u'p').Said(),
      QStringList{QStringLiteral("Na konci zní pé, ale píše se bé: zkus slovo prodloužit, duby")});
  // Another wrong letter at another cell after the rule: the described way.
  round.cursorPos = 0;
  round.cellShown[0].clear();
  EXPECT_EQ(round.Type(u'x').Sounds(), std::vector<Sound>{Sound::Fail});
  // The next word gets its own rule again.
  round.NextWord();
  TypeAll(round, QStringLiteral("du"));
  EXPECT_EQ(round.Type(u'p').Sounds(), std::vector<Sound>{Sound::Shake});
}

TEST(SpellingHintsRound, NoRuleNoSecondTry) {
  // A wrong letter no rule explains, an English list, a list without "*rady".
  struct Case {
    const char* list;
    const char* typed;
  };
  for (const Case& c :
       {Case{"*rady\nČím píšeme;sešit\n", "sešx"},
        Case{"*rady\n*english\nPes anglicky;dog\n", "dok"}, Case{"Čím píšeme;sešit\n", "sešy"}}) {
    Round round = Opened(c.list);
    const Reaction r = TypeAll(round, QString::fromUtf8(c.typed));
    EXPECT_EQ(r.Sounds(), std::vector<Sound>{Sound::Fail}) << c.list;
    EXPECT_TRUE(round.wordDone) << c.list;
    for (const LogEvent& e : Logged(r)) EXPECT_NE(e.kind, K::RuleGiven) << c.list;
  }
}

// Without "*rady" the reactions are those of a round that knows nothing of hints.
TEST(SpellingHintsRound, WithoutTheOptionEveryReactionIsAsBefore) {
  for (const char* typed : {"sešit", "sešy", "x", "se"}) {
    Round with = Opened("Čím píšeme;sešit\n");
    Round plain;
    hadanka::BuildCharacterNames();
    plain.BeginOpen();
    plain.Open(hadanka::ReadWordList("Čím píšeme;sešit\n"), QStringLiteral("l.txt"),
               QStringLiteral("00:00:00"), kNow);
    const Reaction a = TypeAll(with, QString::fromUtf8(typed));
    const Reaction b = TypeAll(plain, QString::fromUtf8(typed));
    EXPECT_EQ(a.Said(), b.Said()) << typed;
    EXPECT_EQ(a.Sounds(), b.Sounds()) << typed;
    EXPECT_EQ(Kinds(a), Kinds(b)) << typed;
  }
}

}  // namespace
