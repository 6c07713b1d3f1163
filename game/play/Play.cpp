// The play itself: the next word, typed letters judged against the cells, hints, reading the
// word back, the score, the game clock and the end of the game.
#include "game/play/Play.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <random>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/speech/CharName.h"
#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

const QString kNoLimit = QStringLiteral("00:00:00");

// How long the read-out waits for the engine to begin a letter. The engine reports silence
// during its first ticks (50 ms each) after SayIt, until the audio starts; a letter that has
// not started by then is not going to be heard.
constexpr int kSpeechStartMs = 1000;
constexpr double kStartPollSeconds = 0.05;
// One spoken letter name lasts well under a second; an engine still reporting speech after
// this long is stuck, and the read-out goes on rather than hang.
constexpr int kLetterLimitMs = 10000;
// The poll of the engine while the clock (whose tick polls it otherwise) is stopped.
constexpr double kIdlePollSeconds = 0.2;
constexpr int kHintFlashes = 8;

std::u16string U16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace

// --- Helpers -------------------------------------------------------------------------------

QString BaseLetter(const QString& text) {
  const QString upper = QString::fromStdU16String(platform::text::toUpper(U16(text)));
  if (upper.size() != 1) return upper;
  static const std::pair<char16_t, char16_t> kFolded[] = {
      {u'Á', u'A'}, {u'É', u'E'}, {u'Ě', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'},
      {u'Ú', u'U'}, {u'Ž', u'Z'}, {u'Č', u'C'}, {u'Ď', u'D'}, {u'Ň', u'N'},
      {u'Ř', u'R'}, {u'Š', u'S'}, {u'Ť', u'T'}};
  for (const auto& [letter, base] : kFolded)
    if (upper.at(0) == QChar(letter)) return QString(QChar(base));
  return upper;
}

bool IsSameLetter(const QString& a, const QString& b) {
  return BaseLetter(a) == BaseLetter(b);
}

void Randomize() {
  const qint64 ms = CurrentDateTime().toMSecsSinceEpoch();
  std::mt19937& g = Generator();
  std::seed_seq seed{static_cast<std::uint32_t>(ms), static_cast<std::uint32_t>(ms >> 32),
                     static_cast<std::uint32_t>(g())};
  g.seed(seed);
}

double RandomFraction() {
  return static_cast<double>(Generator()()) / 4294967296.0;  // 2^32: never reaches 1
}

// --- Next word -----------------------------------------------------------------------------

void Form1::pictNextWord_Click() {
  if (gameOver) {
    PlaySound(QStringLiteral("starttxt"), true);
    return;
  }
  ShowScore();
  // A word left for the next one is logged as it stands.
  results.FinishWord(outcome::kUnfinished, 0);
  wordDone = false;
  letterTyped = false;

  if (mixMode) {
    // Drawn among the entries not yet shown, so that every entry is asked exactly once; a
    // draw among all of them with a few retries would end the game with words left.
    std::vector<int> left;
    for (int i = 0; i < std::min(wordCount, kListSize); ++i)
      if (!wordUsed[i]) left.push_back(i);
    if (left.empty()) {
      EndGame();
      return;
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
  QCoreApplication::processEvents();
  if (question.isEmpty()) {
    EndGame();
    return;
  }
  if (!mixMode) ++nextIndex;
  ++wordNumber;
  lbPos->setText(PlainNumber(wordNumber) + QStringLiteral("/") + PlainNumber(wordCount));
  cursorPos = 0;
  results.StartWord(currentQuestion, currentWord);
  SpeakText(currentQuestion + QStringLiteral(". ") + PlainNumber(wordLength));
  MoveCursor(0);
  ShowQuestion(currentQuestion);
  // A screen reader reads the new question where the focus goes; Right and Left then take
  // the focus along the cells.
  FocusForReader(lbQuestion);
}

// --- Letter entry --------------------------------------------------------------------------

void Form1::Form_KeyPress(int keyAscii) {
  if (keyAscii < 32 || keyAscii == 127) return;  // Enter, Backspace, Delete and the others
  letterTyped = true;
  const int pos = cursorPos;
  if (wordLength == 0 || pos < 0 || pos >= wordLength || !CellVisible(pos) ||
      !CellText(pos).isEmpty()) {
    PlaySound(QStringLiteral("startttxt"), true);
    return;
  }
  const std::string byte(1, static_cast<char>(keyAscii & 0xFF));
  const QString typed = QString::fromStdU16String(platform::text::fromCp1250(byte));
  if (!IsSameLetter(typed, QString(cellLetters[pos]))) {
    results.LetterWrong(typed.toUpper(), QString(cellLetters[pos]));
    results.FinishWord(outcome::kWrong, 0);
    wordPoints = 0;
    RevealWord();
    PlaySound(QStringLiteral("fail"), true);
    SpeakText(currentWord);
    return;
  }
  ++wordPoints;
  results.LetterRight();
  AcceptLetter(pos);
  if (wordDone) return;
  // The name of the letter the cell shows, whichever accepted variant was typed. A screen
  // reader echoes the key itself, but not whether it was right: the game's own sound says so.
  if (!screenReaderActive && cursorPos >= 0 && cursorPos < kCells)
    SpeakText(CharName(QString(cellLetters[cursorPos])));
  else if (screenReaderActive)
    PlaySound(QStringLiteral("letter"), true);
  while (cursorPos < wordLength - 1) {
    ++cursorPos;
    if (!CellVisible(cursorPos)) continue;
    MoveCursor(cursorPos);
    if (CellText(cursorPos).isEmpty()) break;
  }
}

void Form1::AcceptLetter(int index) {
  if (index < 0 || index >= kCells) return;
  ShowCellLetter(index, false);
  QCoreApplication::processEvents();
  for (int i = 0; i < kCells; ++i)
    if (CellVisible(i) && CellText(i).isEmpty()) return;
  score += wordPoints;
  wordDone = true;
  results.FinishWord(results.HintsSoFar() == 0 ? outcome::kFirstTry : outcome::kWithHints,
                     wordPoints);
  ShowScore();
  PlaySound(QStringLiteral("success"), true);
  if (!englishMode)
    SpeakText(currentWord + QStringLiteral(", zisk bodů ") + SpacedNumber(wordPoints));
  else
    SpeakEnglish(currentWord);
  wordPoints = 0;
}

void Form1::RevealWord() {
  for (int i = 0; i < kCells; ++i)
    if (CellVisible(i) && CellText(i).isEmpty()) ShowCellLetter(i, true);
  QCoreApplication::processEvents();
  wordDone = true;
}

void Form1::ShowScore() {
  lbScore->setText(SpacedNumber(score));
}

// --- Hint ----------------------------------------------------------------------------------

void Form1::pictNextLetter_Click() {
  if (gameOver) {
    PlaySound(QStringLiteral("starttxt"), true);
    return;
  }
  if (letterTyped) {
    NothingToDo();  // hints only before the first key of the word
    return;
  }
  const int cells = std::min(wordLength, kCells);
  const auto anyEmpty = [this, cells] {
    for (int i = 0; i < cells; ++i)
      if (CellText(i).isEmpty()) return true;
    return false;
  };
  if (!anyEmpty()) {
    NothingToDo();  // every letter is there already
  } else {
    int k;
    do {
      Randomize();
      k = static_cast<int>(RandomFraction() * cells);
    } while (!CellText(k).isEmpty());
    MoveCursor(static_cast<qint16>(k));
    Randomize();
    picCell[k]->show();
    strCell[k]->show();
    // While the letters flash the cell keeps one name, so that a screen reader does not read
    // the random letters; the letter that stays is its name again.
    strCell[k]->setAccessibleName(QStringLiteral("Písmeno ") + PlainNumber(k + 1));
    for (int flash = 0; flash < kHintFlashes; ++flash) {
      // One of A … Y: 25 letters, never Z.
      strCell[k]->setText(QChar(65 + static_cast<int>(25 * RandomFraction())));
      QCoreApplication::processEvents();
      PlaySound(QStringLiteral("shake"), true);
    }
    ShowCellLetter(k, true);
    strCell[k]->setAccessibleName(QString());
    QCoreApplication::processEvents();
    SpeakText(SpacedNumber(k + 1) + QStringLiteral(" . ") + CharName(strCell[k]->text()));
    results.Hint();
  }
  wordDone = !anyEmpty();
  // The hints filled the word: it is finished without points.
  if (wordDone) results.FinishWord(outcome::kWithHints, 0);
}

// --- Reading the word back -----------------------------------------------------------------

void Form1::ReadWord() {
  if (!wordDone && !CellVisible(0)) {
    NothingToDo();  // no word to read
    return;
  }
  ++readoutDepth_;
  letterReadout = true;
  if (wordDone) {
    if (englishMode)
      SpeakEnglish(currentWord);
    else
      SpeakText(currentWord);
  } else {
    for (int i = 0; i < kCells; ++i) {
      if (!CellVisible(i)) continue;
      const QString shown = CellText(i);
      if (!shown.isEmpty()) {
        const QString name = SpokenCellName(shown);
        SpeakText(name);
        if (!name.isEmpty()) WaitUntilLetterHeard();
        WaitSeconds(0.2);
      } else {
        PlaySound(QStringLiteral("empty"), true);
      }
      MoveCursor(static_cast<qint16>(i + 1));
    }
  }
  MoveCursor(0);
  --readoutDepth_;
  letterReadout = readoutDepth_ > 0;  // a nested read-out leaves the outer one running
}

// Waits, processing events, until the letter just handed to the engine has been heard: first
// until the engine reports speaking (it reports silence until its audio starts, and a poll in
// that gap would let the next letter cut this one off), then until it reports silence. The
// clock's tick polls the engine while it runs; when it is stopped (no list yet, game over)
// the wait polls every 200 ms itself. Without an engine nothing is said and nothing heard.
void Form1::WaitUntilLetterHeard() {
  if (!speechEngine) {
    waitingForSpeech = false;
    return;
  }
  const QDeadlineTimer start(kSpeechStartMs);
  while (!EngineIsSpeaking() && !start.hasExpired()) WaitSeconds(kStartPollSeconds);

  waitingForSpeech = true;
  const QDeadlineTimer limit(kLetterLimitMs);
  while (waitingForSpeech && !limit.hasExpired()) {
    if (Timer1->isActive()) {
      WaitSeconds(kStartPollSeconds);  // the tick clears waitingForSpeech
    } else {
      WaitSeconds(kIdlePollSeconds);
      waitingForSpeech = EngineIsSpeaking();
    }
  }
  waitingForSpeech = false;
}

// --- Clock and end ---------------------------------------------------------------------------

void Form1::Timer1_Timer() {
  const QDateTime now = CurrentDateTime();
  if (runningTimeSetting != kNoLimit) {
    const qint64 remaining = now.msecsTo(endTime);
    const qint64 seconds = RoundedSeconds(remaining);
    // A tick may come too late to see zero (sounds played with waiting and the hint block the
    // thread): the game then ends at the first tick whose remaining time is zero or less.
    if (seconds <= 0 || (seconds / 60) % 60 == 0) {
      const int s = seconds <= 0 ? 0 : static_cast<int>(seconds % 60);
      if (s < 5 && s != lastWarnSecond) {
        lastWarnSecond = s;
        PlaySound(QStringLiteral("empty"), true);
      }
      if (s == 0) {
        results.FinishWord(outcome::kUnfinished, 0, true);  // the clock cut this word off
        EndGame();
        Timer1->stop();
      }
    }
    timeText = ClockText(seconds <= 0 ? 0 : remaining);
  } else {
    timeText = ClockText(now.msecsTo(startTime));  // the elapsed time, shown without its sign
  }
  lbTime->setText(timeText);
  if (letterReadout) waitingForSpeech = EngineIsSpeaking();
}

void Form1::StartGameTime() {
  startTime = CurrentDateTime();
  runningTimeSetting = gameTimeSetting;
  endTime = startTime.addSecs(SettingSeconds(gameTimeSetting));
}

void Form1::EndGame() {
  results.FinishWord(outcome::kUnfinished, 0);
  ShowQuestion(QStringLiteral("Konec hry"));
  FocusForReader(lbQuestion);
  Picture1->hide();  // no cell is waiting for a letter any more
  PlaySound(QStringLiteral("starttxt"), true);
  SpeakText(QStringLiteral("Konec hry, počet bodů ") + SpacedNumber(score));
  Timer1->stop();
  gameOver = true;
}

}  // namespace hadanka
