// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/play/Round.h"

#include <algorithm>

#include "game/play/Clock.h"
#include "game/play/Play.h"
#include "game/play/SpellingHintsData.h"
#include "game/speech/CharName.h"
#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka::play {
namespace {

const QString kNoLimit = QStringLiteral("00:00:00");

LogEvent Event(LogEvent::Kind kind, QString first = {}, QString second = {}) {
  LogEvent e;
  e.kind = kind;
  e.first = std::move(first);
  e.second = std::move(second);
  return e;
}

LogEvent Ended(WordEnd end, int points, bool byClock = false) {
  LogEvent e = Event(LogEvent::Kind::WordEnded);
  e.end = end;
  e.points = points;
  e.endedByClock = byClock;
  return e;
}

}  // namespace

QString SoundName(Sound sound) {
  switch (sound) {
    case Sound::Open:
      return QStringLiteral("open");
    case Sound::Success:
      return QStringLiteral("success");
    case Sound::Fail:
      return QStringLiteral("fail");
    case Sound::Shake:
      return QStringLiteral("shake");
    case Sound::Empty:
      return QStringLiteral("empty");
    case Sound::StartTxt:
      return QStringLiteral("starttxt");
    case Sound::StartTTxt:
      return QStringLiteral("startttxt");
    case Sound::Nothing:
      return QStringLiteral("nothing");
    case Sound::Letter:
      return QStringLiteral("letter");
  }
  return {};
}

QStringList Reaction::Said() const {
  QStringList said;
  for (const Cue& c : cues)
    if (c.kind == Cue::Kind::Say || c.kind == Cue::Kind::SayEnglish) said << c.text;
  return said;
}

std::vector<Sound> Reaction::Sounds() const {
  std::vector<Sound> sounds;
  for (const Cue& c : cues)
    if (c.kind == Cue::Kind::Play) sounds.push_back(c.sound);
  return sounds;
}

bool Reaction::Has(Cue::Kind kind) const {
  return std::any_of(cues.begin(), cues.end(), [kind](const Cue& c) { return c.kind == kind; });
}

// --- Cells -----------------------------------------------------------------------------------

int Round::NextEmptyCell(int from) const {
  for (int i = std::max(0, from); i < std::min(wordLength, kCells); ++i)
    if (cellShown[i].isEmpty()) return i;
  for (int i = 0; i < std::min({from, wordLength, kCells}); ++i)
    if (cellShown[i].isEmpty()) return i;
  return -1;
}

QString Round::CellName(int i) const {
  const QString shown = CellVisible(i) ? cellShown[i] : QString();
  if (!shown.isEmpty() && TrimSpaces(shown).isEmpty()) return QStringLiteral("mezera");
  return CharName(TrimSpaces(shown));
}

void Round::ShowWordCells(const QString& question, const QString& word) {
  currentQuestion = question;
  currentWord = word;
  wordLength = static_cast<int>(std::min<qsizetype>(word.size(), kCells));
  for (int i = 0; i < kCells; ++i) {
    cellShown[i].clear();
    cellRevealed[i] = false;
    cellLetters[i] = i < wordLength ? word.at(i) : QChar();
  }
}

void Round::ShowScore() {
  scoreShown = SpacedNumber(score);
}

// --- Opening a list --------------------------------------------------------------------------

void Round::BeginOpen() {
  gameOver = false;
  options.mix = false;
  options.english = false;
  options.spellingHints = false;
  wordNumber = 0;
}

Reaction Round::Open(const WordListContents& list, const QString& fileName,
                     const QString& timeSetting, const QDateTime& now) {
  for (int i = 0; i < kListSize; ++i) {
    const bool stored = i < static_cast<int>(list.entries.size());
    questionList[i] = stored ? list.entries[i].question : QString();
    answerList[i] = stored ? list.entries[i].word : QString();
    wordUsed[i] = false;
  }
  options.mix = list.mix;
  options.english = list.english;
  options.spellingHints = list.spellingHints;
  listOpened = true;

  Reaction r;
  r.Log(Event(LogEvent::Kind::GameStarted, fileName));
  nextIndex = 0;
  score = 0;
  wordCount = static_cast<int>(list.entries.size());
  cursorPos = 0;
  markerVisible = true;
  r.At(Cue::Kind::Cursor, 0);
  r.Append(NextWord());
  timeShown = QStringLiteral("00:00");
  StartGameTime(now, timeSetting);
  // A list without entries has ended the game at its first word: the clock stays stopped, and
  // no "open" sound follows the end (it would sound like a game beginning).
  if (!gameOver) {
    clockRunning = true;
    r.At(Cue::Kind::ClockStart);
    r.At(Cue::Kind::Show);
    r.Play(Sound::Open, true);
  } else {
    r.At(Cue::Kind::Show);
  }
  return r;
}

void Round::StartGameTime(const QDateTime& now, const QString& timeSetting) {
  startTime = now;
  runningTimeSetting = timeSetting;
  endTime = startTime.addSecs(SettingSeconds(timeSetting));
}

// --- Next word -------------------------------------------------------------------------------

Reaction Round::Enter(bool listChosen) {
  if (listChosen && gameOver) {
    // The described "starttxt" alone after the end leaves the child without a way on.
    Reaction r = NextWord();
    r.Say(QStringLiteral("Hra skončila, nový seznam otevře F10"));
    return r;
  }
  if (listChosen) return NextWord();
  Reaction r;
  // The chooser was cancelled during a game: Enter no longer goes on with the words. Said
  // first, and heard to its end, so that the chooser's own greeting does not cut it off.
  if (listOpened) {
    r.Say(QStringLiteral("Seznam není vybraný, otevírám výběr seznamu"));
    r.cues.back().wait = true;
  }
  r.At(Cue::Kind::OpenList);
  return r;
}

Reaction Round::NextWord() {
  Reaction r;
  if (gameOver) {
    r.Play(Sound::StartTxt, true);
    return r;
  }
  ShowScore();
  r.Log(Ended(WordEnd::Unfinished, 0));  // a word left for the next one is logged as it stands
  wordDone = false;
  letterTyped = false;
  wordHints = 0;
  ruleCell = -1;

  if (options.mix) {
    // Drawn among the entries not yet shown, so that every entry is asked exactly once; a
    // draw among all of them with a few retries would end the game with words left.
    std::vector<int> left;
    for (int i = 0; i < std::min(wordCount, kListSize); ++i)
      if (!wordUsed[i]) left.push_back(i);
    if (left.empty()) {
      r.Append(EndGame());
      return r;
    }
    Randomize();
    const auto pick = static_cast<std::size_t>(RandomFraction() * static_cast<double>(left.size()));
    nextIndex = left[std::min(pick, left.size() - 1)];
    wordUsed[nextIndex] = true;
  }

  // After the last of 501 entries there is no place left in the list: it ends there too.
  const bool inList = nextIndex >= 0 && nextIndex < kListSize;
  const QString question = inList ? questionList[nextIndex] : QString();
  ShowWordCells(question, inList ? answerList[nextIndex] : QString());
  r.At(Cue::Kind::Show);
  if (question.isEmpty()) {
    r.Append(EndGame());
    return r;
  }
  if (!options.mix) ++nextIndex;
  ++wordNumber;
  positionShown = PlainNumber(wordNumber) + QStringLiteral("/") + PlainNumber(wordCount);
  cursorPos = 0;
  r.Log(Event(LogEvent::Kind::WordShown, currentQuestion, currentWord));
  // A screen reader reads the question where the focus goes (FocusQuestion below).
  if (!options.screenReader)
    r.Say(currentQuestion + QStringLiteral(". ") + PlainNumber(wordLength));
  r.At(Cue::Kind::Cursor, 0);
  questionShown = currentQuestion;
  noticeShown.clear();  // the new question is what the pupil reads now
  r.At(Cue::Kind::Show);
  r.At(Cue::Kind::FocusQuestion);
  return r;
}

// --- Letter entry ----------------------------------------------------------------------------

QString Round::NoPlaceText() const {
  if (wordLength == 0) {
    if (gameOver) return QStringLiteral("Hra skončila, nový seznam otevře F10");
    if (!listOpened && wordCount == 0)
      return QStringLiteral("Nejdřív zvolte soubor klávesou Enter");
    return QStringLiteral("Slovo je prázdné, další slovo je Enter");
  }
  const int empty = NextEmptyCell(cursorPos < 0 ? 0 : cursorPos);
  if (empty < 0) return QStringLiteral("Slovo je hotové, další slovo je Enter");
  const QString where = QStringLiteral(", prázdné je políčko ") + PlainNumber(empty + 1);
  if (CellVisible(cursorPos)) return QStringLiteral("Tady už písmeno je") + where;
  return QStringLiteral("Kurzor je mimo slovo") + where;
}

Reaction Round::Type(QChar typed) {
  Reaction r;
  if (typed.unicode() < 32 || typed.unicode() == 127) return r;  // control characters
  const int pos = cursorPos;
  const bool placeable = wordLength > 0 && CellVisible(pos) && cellShown[pos].isEmpty();
  // A character the code page cannot hold cannot be a letter of a list: it has no place.
  const bool known = platform::text::cp1250Code(typed.unicode()).has_value();
  if (placeable && known && !typed.isLetterOrNumber() && typed != cellLetters[pos] &&
      cellLetters[pos].isLetterOrNumber()) {
    // A space or a punctuation mark where the word has a letter: not a try at the letter.
    r.Play(Sound::StartTTxt, true);
    r.Say(QStringLiteral("Tady není ") +
          (typed == u' ' ? QStringLiteral("mezera") : TrimSpaces(CharName(typed)).toLower()));
    return r;
  }
  if (!known) {
    r.Play(Sound::StartTTxt, true);
    r.Say(QStringLiteral("Takové písmeno ve slovech není"));
    return r;
  }
  letterTyped = true;
  if (!placeable) {
    // The described "startttxt" alone leaves a child who cannot see stuck: it says why, and
    // where the next empty cell is.
    r.Play(Sound::StartTTxt, true);
    r.Say(NoPlaceText());
    return r;
  }
  if (!IsSameLetter(QString(typed), QString(cellLetters[pos]))) {
    wordPoints = 0;
    if (SpeakSpellingRule(pos, typed, r)) return r;
    RevealWord();
    r.At(Cue::Kind::Show);
    // The sound starts before the record goes to the log, which may be slow.
    r.Play(Sound::Fail, true);
    if (ruleCell == pos) r.Log(Event(LogEvent::Kind::SecondTry));  // wrong again after the rule
    r.Log(Event(LogEvent::Kind::LetterWrong, QString(typed).toUpper(), QString(cellLetters[pos])));
    r.Log(Ended(WordEnd::Wrong, 0));
    r.Say(currentWord);
    return r;
  }
  ++wordPoints;
  r.Log(Event(LogEvent::Kind::LetterRight));
  if (ruleCell == pos) {
    LogEvent second = Event(LogEvent::Kind::SecondTry);
    second.right = true;
    r.Log(second);
  }
  AcceptLetter(pos, r);
  if (wordDone) return r;
  // The name of the letter the cell shows, whichever accepted variant was typed. A screen
  // reader echoes the key itself, but not whether it was right: the game's own sound says so.
  if (!options.screenReader)
    r.Say(CharName(QString(cellLetters[pos])));
  else
    r.Play(Sound::Letter, true);
  while (cursorPos < wordLength - 1) {
    ++cursorPos;
    if (cellShown[cursorPos].isEmpty()) break;
  }
  r.At(Cue::Kind::Cursor, cursorPos);
  return r;
}

void Round::AcceptLetter(int index, Reaction& r) {
  if (index < 0 || index >= kCells) return;
  cellShown[index] = QString(cellLetters[index]);
  cellRevealed[index] = false;
  r.At(Cue::Kind::Show);
  if (NextEmptyCell(0) >= 0) return;
  score += wordPoints;
  wordDone = true;
  ShowScore();
  r.At(Cue::Kind::Show);
  r.Play(Sound::Success, true);
  // A word finished after a spoken rule was not typed right at the first try.
  const bool helped = wordHints > 0 || ruleCell >= 0;
  r.Log(Ended(helped ? WordEnd::WithHints : WordEnd::FirstTry, wordPoints));
  if (!options.english)
    r.Say(currentWord + QStringLiteral(", zisk bodů ") + SpacedNumber(wordPoints));
  else
    r.SayEnglish(currentWord);
  wordPoints = 0;
}

bool Round::SpeakSpellingRule(int pos, QChar typed, Reaction& r) {
  if (!options.spellingHints || options.english || ruleCell >= 0) return false;
  if (!spellingData) spellingData = ShippedSpellingData();  // the game's own, at the first need
  if (!spellingData) return false;
  const auto hint = spelling::HintFor(*spellingData, ToU16(currentWord),
                                      static_cast<std::size_t>(pos), typed.unicode());
  if (!hint) return false;
  ruleCell = pos;
  r.Play(Sound::Shake, true);  // the game's hint sound: not the end of the word yet
  r.Log(Event(LogEvent::Kind::LetterWrong, QString(typed).toUpper(), QString(cellLetters[pos])));
  r.Log(Event(LogEvent::Kind::RuleGiven, QString::fromLatin1(spelling::RuleId(hint->rule))));
  QString sentence = ToQString(hint->spoken);
  if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
  r.Say(sentence);
  r.At(Cue::Kind::Cursor, pos);
  return true;
}

void Round::RevealWord() {
  for (int i = 0; i < std::min(wordLength, kCells); ++i)
    if (cellShown[i].isEmpty()) {
      cellShown[i] = QString(cellLetters[i]);
      cellRevealed[i] = true;
    }
  wordDone = true;
}

// --- Hint ------------------------------------------------------------------------------------

Reaction Round::Hint() {
  Reaction r;
  if (gameOver) {
    r.Play(Sound::StartTxt, true);
    return r;
  }
  // Hints only before the first key of the word, and only where there is a word: before a
  // list the start screen has no cell to fill, and must not count as a finished word.
  if (letterTyped || wordLength == 0) {
    r.Play(Sound::Nothing, false);
    return r;
  }
  if (NextEmptyCell(0) < 0) {
    r.Play(Sound::Nothing, false);  // every letter is there already
  } else {
    int k;
    do {
      Randomize();
      k = static_cast<int>(RandomFraction() * wordLength);
    } while (!cellShown[k].isEmpty());
    cursorPos = static_cast<qint16>(k);
    r.At(Cue::Kind::Cursor, k);
    r.At(Cue::Kind::Flash, k);
    cellShown[k] = QString(cellLetters[k]);
    cellRevealed[k] = true;
    r.At(Cue::Kind::Show);
    // A screen reader reads the cell the focus goes to, with the letter now in it and its place.
    if (!options.screenReader)
      r.Say(SpacedNumber(k + 1) + QStringLiteral(" . ") + CharName(cellShown[k]));
    ++wordHints;
    r.Log(Event(LogEvent::Kind::HintGiven));
  }
  wordDone = NextEmptyCell(0) < 0;
  if (wordDone) r.Log(Ended(WordEnd::WithHints, 0));  // the hints filled the word: no points
  return r;
}

// --- Reading the word back -------------------------------------------------------------------

Reaction Round::ReadWord() {
  Reaction r;
  if (wordLength == 0) {
    r.Play(Sound::Nothing, false);  // no word to read
    return r;
  }
  // A second Down while the word is being read would read it again over the first: the
  // read-out already running is the answer.
  if (letterReadout) return r;
  letterReadout = true;
  if (wordDone) {
    if (options.english)
      r.SayEnglish(currentWord);
    else
      r.Say(currentWord);
  } else {
    for (int i = 0; i < wordLength; ++i) {
      r.At(Cue::Kind::ReadCell, i);
      r.At(Cue::Kind::Walk, i + 1);
    }
  }
  r.At(Cue::Kind::Walk, 0);
  r.At(Cue::Kind::ReadoutDone);
  return r;
}

void Round::FinishReadout() {
  letterReadout = false;
}

// --- Clock and end ---------------------------------------------------------------------------

Reaction Round::Tick(const QDateTime& now) {
  Reaction r;
  if (runningTimeSetting != kNoLimit) {
    const qint64 remaining = now.msecsTo(endTime);
    const qint64 seconds = RoundedSeconds(remaining);
    // A tick may come too late to see zero (sounds played with waiting and the hint block the
    // thread): the game then ends at the first tick whose remaining time is zero or less.
    if (seconds <= 0 || (seconds / 60) % 60 == 0) {
      const int s = seconds <= 0 ? 0 : static_cast<int>(seconds % 60);
      if (s < 5 && s != lastWarnSecond) {
        lastWarnSecond = s;
        r.Play(Sound::Empty, true);
      }
      if (s == 0) {
        r.Log(Ended(WordEnd::Unfinished, 0, true));  // the clock cut this word off
        r.Append(EndGame());
      }
    }
    timeText = ClockText(seconds <= 0 ? 0 : remaining);
  } else {
    timeText = ClockText(now.msecsTo(startTime));  // the elapsed time, shown without its sign
  }
  timeShown = timeText;
  r.At(Cue::Kind::Show);
  return r;
}

Reaction Round::EndGame() {
  Reaction r;
  r.Log(Ended(WordEnd::Unfinished, 0));
  questionShown = QStringLiteral("Konec hry");
  noticeShown.clear();
  markerVisible = false;  // no cell is waiting for a letter any more
  r.At(Cue::Kind::Show);
  if (options.screenReader) {
    // The reader reads the question panel, named with the score, as it reads a new question
    // (the focus goes there, or its name changes where it has the focus), once the sound has
    // played: the game saying it too would have both voices at once.
    r.Play(Sound::StartTxt, true);
    r.At(Cue::Kind::FocusQuestion);
  } else {
    r.At(Cue::Kind::FocusQuestion);
    r.Play(Sound::StartTxt, true);
    r.Say(QStringLiteral("Konec hry, počet bodů ") + SpacedNumber(score));
  }
  clockRunning = false;
  r.At(Cue::Kind::ClockStop);
  gameOver = true;
  return r;
}

// --- Cursor and status -----------------------------------------------------------------------

Reaction Round::ReadLetterAtCursor() {
  Reaction r;
  if (!CellVisible(cursorPos)) return r;
  r.At(Cue::Kind::Cursor, cursorPos);
  // A screen reader reads the cell the focus goes to: its name has the letter (or "prázdné")
  // and the place.
  if (options.screenReader) return r;
  if (!cellShown[cursorPos].isEmpty())
    r.Say(CellName(cursorPos));
  else
    r.Play(Sound::Empty, false);
  return r;
}

void Round::Report(Reaction& r, const QString& text, Panel panel) const {
  if (options.screenReader) {
    Cue& c = r.Add(Cue::Kind::FocusPanel);
    c.cell = static_cast<int>(panel);
    c.text = text;  // said by the game when no accessible event can carry it
  } else {
    r.Say(text);
  }
}

Reaction Round::Left() {
  Reaction r;
  if (cursorPos > 0) {
    --cursorPos;
    return ReadLetterAtCursor();
  }
  if (cursorPos == 0) {
    cursorPos = -1;
    r.At(Cue::Kind::Cursor, -1);
  }
  r.Play(Sound::StartTxt, false);
  return r;
}

Reaction Round::Right() {
  Reaction r;
  if (cursorPos < wordLength - 1) {
    ++cursorPos;
    return ReadLetterAtCursor();
  }
  if (cursorPos == wordLength - 1) {
    cursorPos = static_cast<qint16>(wordLength);
    r.At(Cue::Kind::Cursor, cursorPos);
  }
  r.Play(Sound::StartTxt, false);
  return r;
}

Reaction Round::Home() {
  cursorPos = 0;
  if (wordLength == 0) {
    Reaction r;
    r.Play(Sound::Nothing, false);  // no word: no cell to go to
    return r;
  }
  cursorPos = 0;
  return ReadLetterAtCursor();
}

Reaction Round::End() {
  cursorPos = static_cast<qint16>(wordLength - 1);
  if (wordLength == 0) {
    Reaction r;
    r.Play(Sound::Nothing, false);
    return r;
  }
  cursorPos = static_cast<qint16>(wordLength - 1);
  return ReadLetterAtCursor();
}

Reaction Round::MoveTo(int cell) {
  Reaction r;
  cursorPos = static_cast<qint16>(cell);
  r.At(Cue::Kind::Cursor, cell);
  return r;
}

Reaction Round::ReadQuestion() {
  Reaction r;
  noticeShown.clear();  // asked for: the question is back in its panel before it is read
  Report(r, currentQuestion + QStringLiteral(", ") + SpacedNumber(wordLength), Panel::Question);
  return r;
}

Reaction Round::ReadPosition() {
  Reaction r;
  Report(r,
         QStringLiteral("Slovo ") + PlainNumber(wordNumber) + QStringLiteral(" celkem ") +
             PlainNumber(wordCount),
         Panel::Position);
  return r;
}

Reaction Round::ReadScore() {
  Reaction r;
  Report(r, QStringLiteral("Počet bodů ") + SpacedNumber(score), Panel::Score);
  return r;
}

Reaction Round::ReadTime() {
  Reaction r;
  Report(r, QStringLiteral("čas ") + timeText, Panel::Time);
  return r;
}

}  // namespace hadanka::play
