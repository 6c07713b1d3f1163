// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of one game, without a window: the round's state (the list, the position in it,
// the word and its cells, the cursor, the score, the hints, the clock) and every operation a
// key or a tick starts. Each operation changes the state and returns a Reaction: the ordered
// steps a view carries out (what to say, which sound to play, when to repaint, where the
// marker goes). The view (Form1) holds no rules of its own; it shows this state and performs
// the steps, so that the rules are tested by reading reactions, without a window.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace hadanka {
struct WordListContents;
}
namespace hadanka::spelling {
struct SpellingData;
}

namespace hadanka::play {

// The game's sounds ("<game folder>/sound/<name>.wav").
enum class Sound { Open, Success, Fail, Shake, Empty, StartTxt, StartTTxt, Nothing, Letter };
QString SoundName(Sound sound);

// How a word ended, for the results log.
enum class WordEnd { FirstTry, WithHints, Wrong, Unfinished };

// What the round hands to the results log, in the order it happens.
struct LogEvent {
  enum class Kind {
    GameStarted,
    WordShown,
    LetterRight,
    LetterWrong,
    HintGiven,
    RuleGiven,  // first: the id of the spelling rule spoken after a wrong letter ("*rady")
    SecondTry,  // the letter tried once more after that rule: right tells how it went
    WordEnded
  };
  Kind kind{};
  QString first;   // GameStarted: the list's file name; WordShown: the question; LetterWrong: typed
  QString second;  // WordShown: the word; LetterWrong: the letter that belonged in the cell
  WordEnd end = WordEnd::Unfinished;
  int points = 0;
  bool endedByClock = false;
  bool right = false;
};

// One step of a reaction.
struct Cue {
  enum class Kind {
    Say,            // text: speak it in Czech (SpeakText); with wait, until it has been heard
    SayEnglish,     // text: speak it with the English voice
    Play,           // sound, wait: play a sound, waiting for its end or not
    Show,           // repaint: the cells and panels show the round's state now
    Cursor,         // the marker goes to the round's cursorPos as it is when the cue is performed
                    // (cell: where it was when the reaction was made, for reading)
    Walk,           // cell: the read-out's marker goes to cell, and cursorPos with it
    FocusQuestion,  // a screen reader should read the question panel now
    Flash,          // cell: the hint's animation in that cell (random letters, "shake" each)
    ReadCell,       // cell: the read-out's step: the letter's name and a wait, or "empty"
    ReadoutDone,    // the read-out has ended (the view tells the round by FinishReadout)
    ClockStart,     // the 200 ms clock starts ticking
    ClockStop,      // the clock stops
    Log,            // log: hand the event to the results log
    OpenList,       // the view opens a list (the chooser, then Open)
    // cell: a Panel; a screen reader should read that panel now (a report the reader says
    // in the game's place, see RoundOptions::screenReader); text: the report, which the view
    // says itself where the panel has the focus already (a screen reader reads a focus only
    // when it moves)
    FocusPanel,
  };
  Kind kind{};
  QString text;
  Sound sound = Sound::Nothing;
  bool wait = false;
  int cell = 0;
  LogEvent log;
};

struct Reaction {
  std::vector<Cue> cues;

  void Say(const QString& text) { Add(Cue::Kind::Say).text = text; }
  void SayEnglish(const QString& text) { Add(Cue::Kind::SayEnglish).text = text; }
  void Play(Sound sound, bool wait) {
    Cue& c = Add(Cue::Kind::Play);
    c.sound = sound;
    c.wait = wait;
  }
  void At(Cue::Kind kind, int cell = 0) { Add(kind).cell = cell; }
  void Log(const LogEvent& event) { Add(Cue::Kind::Log).log = event; }
  Cue& Add(Cue::Kind kind) {
    cues.emplace_back();
    cues.back().kind = kind;
    return cues.back();
  }
  void Append(const Reaction& other) {
    cues.insert(cues.end(), other.cues.begin(), other.cues.end());
  }

  // For tests and traces: the texts said (Czech and English), the sounds played.
  QStringList Said() const;
  std::vector<Sound> Sounds() const;
  bool Has(Cue::Kind kind) const;
};

// The status panels a report can be read from.
enum class Panel { Question, Position, Score, Time };

// The options a round plays by: the list's and the game's.
struct RoundOptions {
  bool mix = false;            // "*mix": random order
  bool english = false;        // "*english": finished words in English
  bool spellingHints = false;  // "*rady": a wrong letter that is a known pitfall gets its rule
  // A screen reader runs: the game leaves to it what it says anyway, so that one voice speaks
  // at a time. It echoes typed keys; it reads the focus, so the new question (the question
  // panel gets the focus), the cell the cursor moves to (the cell's name: its letter and
  // place) and the reports of Up, F5, F6 and F7 (their panel gets the focus) are not spoken
  // by the game, in every case. Everything no accessible event carries the game says.
  bool screenReader = false;
};

class Round {
 public:
  static constexpr int kCells = 26;  // two rows of 13
  static constexpr int kListSize = 501;

  // --- State (the names of the game's description) -------------------------------------
  std::array<QString, kListSize> questionList;
  std::array<QString, kListSize> answerList;
  std::array<bool, kListSize> wordUsed{};
  int wordCount = 0;
  int nextIndex = 0;
  int wordNumber = 0;
  QString currentQuestion = QStringLiteral("Otázka");
  QString currentWord;
  int wordLength = 0;
  std::array<QChar, kCells> cellLetters;
  std::array<QString, kCells> cellShown;    // what each cell shows: its letter, or empty
  std::array<bool, kCells> cellRevealed{};  // shown by the game (a hint, a wrong letter)
  qint16 cursorPos = 0;
  int score = 0;
  int wordPoints = 0;
  int wordHints = 0;  // hints given in the current word
  bool wordDone = false;
  bool letterTyped = false;
  bool gameOver = false;
  bool listOpened = false;  // a list has been opened in this run
  bool letterReadout = false;
  QDateTime startTime;
  QDateTime endTime;
  QString timeText;
  int lastWarnSecond = 0;
  // The game time fixed when the list was opened ("00:MM:SS"; "00:00:00" counts up).
  QString runningTimeSetting = QStringLiteral("00:00:00");
  bool clockRunning = false;
  RoundOptions options;
  // Spelling hints ("*rady"): the rules' data, the game's own unless given, read at the first
  // wrong letter that may need it (none to be had: the game plays as described); the cell of
  // the current word whose rule has been spoken and which gets one more try (-1 none yet; one
  // rule a word, as the log records one).
  std::shared_ptr<const spelling::SpellingData> spellingData;
  int ruleCell = -1;

  // What the panels show.
  QString questionShown;
  // A notice of the game's own ("Výsledky se nedají uložit: …"), shown in the question panel
  // while it is spoken and a little longer (the view's timer ends it by EndNotice), so that a
  // pupil who sees poorly can read it in the panel's large letters. The question is never away
  // for long: it comes back when the time is over, when the pupil asks for it (Up) and when
  // the panel gets news (the next word, the end of the game). Empty: the question shows.
  QString noticeShown;
  // What the question panel shows: the notice while there is one, else the question.
  const QString& QuestionPanelText() const {
    return noticeShown.isEmpty() ? questionShown : noticeShown;
  }
  void ShowNotice(const QString& text) { noticeShown = text; }
  void EndNotice() { noticeShown.clear(); }
  QString positionShown = QStringLiteral("Pozice");
  QString scoreShown = QStringLiteral("Body");
  QString timeShown = QStringLiteral("Čas");
  bool markerVisible = false;

  // --- Cells ----------------------------------------------------------------------------
  bool CellVisible(int i) const { return i >= 0 && i < wordLength && i < kCells; }
  bool CellFilled(int i) const { return CellVisible(i) && !cellShown[i].isEmpty(); }
  // The first empty cell of the word at or after from, else the first one before it; -1 when
  // every cell is filled.
  int NextEmptyCell(int from) const;
  // The spoken name of what a cell shows ("mezera" for a space).
  QString CellName(int i) const;

  // --- Operations -------------------------------------------------------------------------
  // Shows a word: question and word, every cell empty, the first wordLength cells visible.
  void ShowWordCells(const QString& question, const QString& word);
  // Opening a list, before the chooser: the reset that stays even when the pupil cancels.
  void BeginOpen();
  // Opening a list, after it has been read: the entries stored, the game reset, the first word
  // shown and the clock started at now with the game time timeSetting ("00:MM:SS").
  Reaction Open(const WordListContents& list, const QString& fileName, const QString& timeSetting,
                const QDateTime& now);
  // Fixes startTime, endTime and the running game time.
  void StartGameTime(const QDateTime& now, const QString& timeSetting);

  // Enter: the next word when a list is chosen; otherwise the chooser opens, and after a game
  // whose list was given up (the chooser cancelled) the pupil first hears why.
  Reaction Enter(bool listChosen);
  Reaction NextWord();                  // the next word (Enter with a list)
  Reaction Type(QChar typed);           // a printable character
  Reaction Hint();                      // Insert
  Reaction ReadWord();                  // Down
  void FinishReadout();                 // the view has performed a read-out to its end
  Reaction Tick(const QDateTime& now);  // every 200 ms while the clock runs
  Reaction EndGame();

  Reaction Left();
  Reaction Right();
  Reaction Home();
  Reaction End();
  Reaction MoveTo(int cell);  // a click on a cell: the marker moves, nothing is said
  Reaction ReadLetterAtCursor();
  Reaction ReadQuestion();  // Up
  Reaction ReadPosition();  // F5
  Reaction ReadScore();     // F6
  Reaction ReadTime();      // F7

 private:
  void AcceptLetter(int index, Reaction& r);
  // With "*rady", the rule for a wrong letter at pos that is a known pitfall, once a word:
  // the hint sound, the sentence, the marker back on the cell; false when no rule is sure.
  bool SpeakSpellingRule(int pos, QChar typed, Reaction& r);
  void RevealWord();
  void ShowScore();
  // Why a typed key has no place, and where it would have one.
  QString NoPlaceText() const;
  // A report said by the game, or with a screen reader read from its panel.
  void Report(Reaction& r, const QString& text, Panel panel) const;
};

}  // namespace hadanka::play
