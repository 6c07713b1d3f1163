// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game without a window: a round's reactions read as what is said, which
// sounds play, and in which order the results log gets its records.
#include <gtest/gtest.h>

#include <functional>

#include "game/play/Round.h"
#include "game/speech/CharName.h"
#include "game/wordlist/WordList.h"

namespace {

using hadanka::play::Cue;
using hadanka::play::LogEvent;
using hadanka::play::Reaction;
using hadanka::play::Round;
using hadanka::play::Sound;

const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 30, 0));

// A round with the list of these "otázka;slovo" lines opened.
Round Opened(const char* lines) {
  hadanka::BuildCharacterNames();
  Round round;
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

// Where in a reaction a sound plays and where the word's record goes to the log.
std::ptrdiff_t IndexOf(const Reaction& r, auto&& pred) {
  const auto it = std::find_if(r.cues.begin(), r.cues.end(), pred);
  return it == r.cues.end() ? -1 : it - r.cues.begin();
}

TEST(Round, TypingAWordScoresIt) {
  Round round = Opened("Zvíře;žák\n");
  const Reaction r = TypeAll(round, QStringLiteral("zak"));
  EXPECT_EQ(round.score, 3);
  EXPECT_TRUE(round.wordDone);
  EXPECT_EQ(r.Said().last(), QStringLiteral("ŽÁK, zisk bodů  3"));
  EXPECT_EQ(r.Sounds(), std::vector<Sound>{Sound::Success});
}

// The success and fail sounds start before the record is handed to the log, which may be slow.
TEST(Round, SoundBeforeTheLog) {
  for (const char* typed : {"pes", "px"}) {
    Round round = Opened("Zvíře;pes\n");
    const Reaction r = TypeAll(round, QString::fromUtf8(typed));
    const auto sound = IndexOf(r, [](const Cue& c) {
      return c.kind == Cue::Kind::Play && (c.sound == Sound::Success || c.sound == Sound::Fail);
    });
    const auto record = IndexOf(r, [](const Cue& c) {
      return c.kind == Cue::Kind::Log && c.log.kind == LogEvent::Kind::WordEnded;
    });
    ASSERT_GE(sound, 0) << typed;
    EXPECT_LT(sound, record) << typed;
  }
}

// A key that has no place says why, and where the next empty cell is.
TEST(Round, NoPlaceSaysWhereTheEmptyCellIs) {
  struct Case {
    int fill;    // cells filled by a hint-like reveal before the key
    int cursor;  // where the cursor stands
    const char* said;
  };
  for (const Case& c : {Case{1, 0, "Tady už písmeno je, prázdné je políčko 2"},
                        Case{2, 0, "Tady už písmeno je, prázdné je políčko 3"},
                        Case{0, -1, "Kurzor je mimo slovo, prázdné je políčko 1"},
                        Case{3, 1, "Slovo je hotové, další slovo je Enter"}}) {
    Round round = Opened("Zvíře;pes\n");
    for (int i = 0; i < c.fill; ++i) round.cellShown[i] = QString(round.cellLetters[i]);
    round.cursorPos = static_cast<qint16>(c.cursor);
    const Reaction r = round.Type(u'e');
    EXPECT_EQ(r.Sounds(), std::vector<Sound>{Sound::StartTTxt});
    EXPECT_EQ(r.Said(), QStringList{QString::fromUtf8(c.said)});
  }
}

// After Down (which leaves the cursor on cell 0) the child hears where to type.
TEST(Round, AfterReadingTheWordTheChildHearsWhereToType) {
  Round round = Opened("Zvíře;pes\n");
  round.Type(u'p');
  const Reaction readout = round.ReadWord();
  for (const Cue& c : readout.cues)
    if (c.kind == Cue::Kind::Walk) round.cursorPos = static_cast<qint16>(c.cell);
  round.FinishReadout();
  ASSERT_EQ(round.cursorPos, 0);
  EXPECT_EQ(round.Type(u'e').Said(),
            QStringList{QStringLiteral("Tady už písmeno je, prázdné je políčko 2")});
}

// A space or a punctuation mark where the word has a letter is not a wrong letter.
TEST(Round, SpaceOrPunctuationWhereTheWordHasNone) {
  for (const auto& [typed, said] :
       {std::pair{u' ', "Tady není mezera"}, std::pair{u',', "Tady není čárka"},
        std::pair{u'.', "Tady není tečka"}}) {
    Round round = Opened("Zvíře;pes\n");
    const Reaction r = round.Type(typed);
    EXPECT_EQ(r.Said(), QStringList{QString::fromUtf8(said)});
    EXPECT_FALSE(round.wordDone);
    EXPECT_FALSE(round.letterTyped);  // hints stay possible
    EXPECT_TRUE(round.cellShown[0].isEmpty());
  }
  // Where the word has its space, the space is typed like a letter.
  Round round = Opened("Dvě slova;a b\n");
  TypeAll(round, QStringLiteral("a "));
  EXPECT_EQ(round.cellShown[1], QStringLiteral(" "));
  EXPECT_EQ(round.wordPoints, 2);
}

TEST(Round, DownWhileReadingReadsNothingMore) {
  Round round = Opened("Zvíře;pes\n");
  const Reaction first = round.ReadWord();
  EXPECT_TRUE(first.Has(Cue::Kind::ReadCell));
  EXPECT_TRUE(round.ReadWord().cues.empty());
  round.FinishReadout();
  EXPECT_TRUE(round.ReadWord().Has(Cue::Kind::ReadCell));
}

// On the start screen Home, End, Insert and Down have no word to act on: they answer with the
// "nothing to do" sound and never speak an empty text.
TEST(Round, KeysOnTheStartScreen) {
  Round round;
  for (Reaction (Round::*key)() : {&Round::Home, &Round::End, &Round::Hint, &Round::ReadWord}) {
    const Reaction r = (round.*key)();
    EXPECT_TRUE(r.Said().isEmpty());
    EXPECT_EQ(r.Sounds(), std::vector<Sound>{Sound::Nothing});
  }
  EXPECT_FALSE(round.wordDone);
  EXPECT_EQ(round.Hint().Sounds(), std::vector<Sound>{Sound::Nothing});
  EXPECT_EQ(round.ReadWord().Sounds(), std::vector<Sound>{Sound::Nothing});
}

// Enter after the chooser was cancelled during a game says what it does, heard to its end,
// before the chooser opens; before any list it opens the chooser at once, as described.
TEST(Round, EnterWithoutAList) {
  Round fresh;
  const Reaction atStart = fresh.Enter(false);
  ASSERT_EQ(atStart.cues.size(), 1u);
  EXPECT_EQ(atStart.cues[0].kind, Cue::Kind::OpenList);

  Round round = Opened("Zvíře;pes\n");
  const Reaction r = round.Enter(false);
  ASSERT_EQ(r.cues.size(), 2u);
  EXPECT_EQ(r.cues[0].kind, Cue::Kind::Say);
  EXPECT_TRUE(r.cues[0].wait);
  EXPECT_EQ(r.cues[0].text, QStringLiteral("Seznam není vybraný, otevírám výběr seznamu"));
  EXPECT_EQ(r.cues[1].kind, Cue::Kind::OpenList);
}

TEST(Round, EmptyListEndsWithoutTheOpenSound) {
  hadanka::BuildCharacterNames();
  Round round;
  round.BeginOpen();
  const Reaction r = round.Open(hadanka::ReadWordList("*mix\n"), QStringLiteral("l.txt"),
                                QStringLiteral("00:00:00"), kNow);
  EXPECT_TRUE(round.gameOver);
  EXPECT_EQ(r.Sounds(), std::vector<Sound>{Sound::StartTxt});
  EXPECT_EQ(r.Said(), QStringList{QStringLiteral("Konec hry, počet bodů  0")});
  EXPECT_FALSE(r.Has(Cue::Kind::ClockStart));
}

TEST(Round, TimedGameEndsAtZero) {
  hadanka::BuildCharacterNames();
  Round round;
  round.BeginOpen();
  round.Open(hadanka::ReadWordList("a;b\n"), QStringLiteral("l.txt"), QStringLiteral("00:00:10"),
             kNow);
  int empties = 0;
  for (int ms = 200; ms <= 11000 && !round.gameOver; ms += 200)
    for (Sound s : round.Tick(kNow.addMSecs(ms)).Sounds()) empties += s == Sound::Empty;
  EXPECT_TRUE(round.gameOver);
  EXPECT_EQ(empties, 5);
  EXPECT_EQ(round.timeText, QStringLiteral("00:00"));
}

// A notice of the game's own takes the question panel for a while; the question comes back
// when the time is over (the view's EndNotice), when the pupil asks for it (Up, read aloud or
// by a screen reader) and when the panel has news. The pupil's other keys leave the notice.
TEST(Round, TheQuestionComesBackAfterANotice) {
  const QString notice = QStringLiteral("Výsledky se nedají uložit: na disku není místo");
  struct Case {
    const char* what;
    std::function<void(Round&)> step;
    const char* panel;  // what the question panel shows afterwards
  };
  const std::vector<Case> cases = {
      {"the time is over", [](Round& r) { r.EndNotice(); }, "Zvíře"},
      {"Up", [](Round& r) { r.ReadQuestion(); }, "Zvíře"},
      {"Up with a screen reader",
       [](Round& r) {
         r.options.screenReader = true;
         r.ReadQuestion();
       },
       "Zvíře"},
      {"the next word", [](Round& r) { r.NextWord(); }, "Pták"},
      {"the end of the game", [](Round& r) { r.EndGame(); }, "Konec hry"},
      {"a letter typed", [](Round& r) { r.Type(u'p'); }, nullptr},
      {"a hint", [](Round& r) { r.Hint(); }, nullptr},
      {"the word read", [](Round& r) { r.ReadWord(); }, nullptr},
  };
  for (const Case& c : cases) {
    Round round = Opened("Zvíře;pes\nPták;kos\n");
    round.ShowNotice(notice);
    EXPECT_EQ(round.QuestionPanelText(), notice) << c.what;
    EXPECT_EQ(round.questionShown, QStringLiteral("Zvíře")) << c.what;  // kept meanwhile
    c.step(round);
    EXPECT_EQ(round.QuestionPanelText(), c.panel ? QString::fromUtf8(c.panel) : notice) << c.what;
  }
}

TEST(Round, SpellingHintsOptionIsKept) {
  EXPECT_TRUE(Opened("*rady\nZvíře;pes\n").options.spellingHints);
  EXPECT_FALSE(Opened("Zvíře;pes\n").options.spellingHints);
}

}  // namespace
