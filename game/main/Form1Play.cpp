// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the play: the round's reactions carried out (speech, sounds, the
// marker, the hint's animation, the read-out's waits, the clock, the results log) and the
// opening of a list. The rules themselves are the round's (game/play/Round.h).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/play/Play.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "game/windows/frmMessage.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// How long the read-out waits for the engine to begin a letter. The engine reports silence
// during its first ticks (50 ms each) after SayIt, until the audio starts; a letter that has
// not started by then is not going to be heard.
constexpr int kSpeechStartMs = 1000;
constexpr double kStartPollSeconds = 0.05;
// One spoken letter name lasts well under a second; an engine still reporting speech after
// this long is stuck, and the read-out goes on rather than hang. A sentence said before the
// chooser opens is given longer.
constexpr int kLetterLimitMs = 10000;
// The poll of the engine while the clock (whose tick polls it otherwise) is stopped.
constexpr double kIdlePollSeconds = 0.2;
constexpr int kHintFlashes = 8;

constexpr const char* kRevealedProperty = "hadankaRevealed";

ListChooser& Chooser() {
  static ListChooser chooser;
  return chooser;
}

ListMessenger& Messenger() {
  static ListMessenger messenger;
  return messenger;
}

void ShowListMessage(QWidget* owner, const QString& text) {
  if (Messenger()) {
    Messenger()(owner, text);
    return;
  }
  frmMessage message(owner, text);
  message.exec();
}

QString OutcomeText(play::WordEnd end) {
  switch (end) {
    case play::WordEnd::FirstTry:
      return outcome::kFirstTry;
    case play::WordEnd::WithHints:
      return outcome::kWithHints;
    case play::WordEnd::Wrong:
      return outcome::kWrong;
    case play::WordEnd::Unfinished:
      return outcome::kUnfinished;
  }
  return outcome::kUnfinished;
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  if (pal.color(QPalette::WindowText) == colour) return;
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

// Sets a label's text when the round's value changed since it was last shown, so that a text
// put there by another hand (the start-up's, a test's) stays until the round has news.
void ShowChanged(QLabel* label, const QString& value, QString& last) {
  if (value == last) return;
  last = value;
  label->setText(value);
}

}  // namespace

ListChooser SetListChooser(ListChooser chooser) {
  ListChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

ListMessenger SetListMessenger(ListMessenger messenger) {
  ListMessenger previous = std::move(Messenger());
  Messenger() = std::move(messenger);
  return previous;
}

void Form1::TakeOptions() {
  round.options.mix = mixMode;
  round.options.english = englishMode;
  round.options.screenReader = screenReaderActive;
}

void Form1::Perform(const play::Reaction& reaction) {
  using Kind = play::Cue::Kind;
  QPointer<Form1> alive(this);
  for (const play::Cue& cue : reaction.cues) {
    if (!alive) return;
    switch (cue.kind) {
      case Kind::Say:
        SpeakText(cue.text);
        if (cue.wait) WaitUntilLetterHeard();
        break;
      case Kind::SayEnglish:
        SpeakEnglish(cue.text);
        break;
      case Kind::Play:
        PlaySound(play::SoundName(cue.sound), cue.wait);
        break;
      case Kind::Show:
        ShowRound();
        QCoreApplication::processEvents();
        break;
      case Kind::Cursor:
        // Where the cursor is now: a key handled meanwhile (the repaints let events in) may
        // have moved it on since the reaction was made.
        MoveCursor(round.cursorPos);
        break;
      case Kind::Walk:
        MoveCursor(static_cast<qint16>(cue.cell));
        break;
      case Kind::FocusQuestion:
        ShowRound();
        FocusForReader(lbQuestion);
        break;
      case Kind::FocusPanel:
        ShowRound();
        ReadPanel(static_cast<play::Panel>(cue.cell), cue.text);
        break;
      case Kind::Flash:
        FlashHint(cue.cell);
        break;
      case Kind::ReadCell:
        ReadCell(cue.cell);
        break;
      case Kind::ReadoutDone:
        round.FinishReadout();
        break;
      case Kind::ClockStart:
        Timer1->start();
        break;
      case Kind::ClockStop:
        Timer1->stop();
        break;
      case Kind::Log:
        Log(cue.log);
        break;
      case Kind::OpenList:
        pictOpen_Click();
        break;
    }
  }
  if (alive) ShowRound();
}

// A report a screen reader reads in the game's place: the panel takes the focus and the
// reader says its name. A panel that has the focus already gives the reader nothing to read
// (it reads a focus when it moves, and a name that did not change not at all), so the game
// says the report itself. The time panel keeps the name "Čas" (its text changes every second);
// for the report it is named with its time.
void Form1::ReadPanel(play::Panel panel, const QString& report) {
  QLabel* label = panel == play::Panel::Question   ? lbQuestion
                  : panel == play::Panel::Position ? lbPos
                  : panel == play::Panel::Score    ? lbScore
                                                   : lbTime;
  if (label == lbTime) lbTime->setAccessibleName(QStringLiteral("Čas ") + round.timeText);
  if (label->hasFocus())
    SpeakText(report);
  else
    FocusForReader(label);
}

void Form1::ShowRound() {
  for (int i = 0; i < kCells; ++i) {
    const bool visible = round.CellVisible(i);
    picCell[i]->setVisible(visible);
    strCell[i]->setVisible(visible);
    if (flashing_ && i == flashCell_) continue;  // the animation's letters stay meanwhile
    if (strCell[i]->text() != round.cellShown[i]) strCell[i]->setText(round.cellShown[i]);
    strCell[i]->setProperty(kRevealedProperty, round.cellRevealed[i]);
    SetTextColour(strCell[i], round.cellRevealed[i] ? kRevealedColour : kLetterColour);
  }
  ShowChanged(lbPos, round.positionShown, shownPosition_);
  ShowChanged(lbScore, round.scoreShown, shownScore_);
  ShowChanged(lbTime, round.timeShown, shownTime_);
  if (const QString& text = round.QuestionPanelText(); text != shownQuestion_) {
    shownQuestion_ = text;
    ShowQuestion(text);
  }
  // A notice in the light blue of the game's own letters, so that it is not taken for the
  // question.
  SetTextColour(lbQuestion, round.noticeShown.isEmpty() ? kLetterColour : kRevealedColour);
  Picture1->setVisible(round.markerVisible);
  PlaceButtons(round.wordLength > kFirstRowCells);
}

void Form1::ShowWordCells(const QString& question, const QString& word) {
  round.ShowWordCells(question, word);
  ShowRound();
}

void Form1::FillCell(int index) {
  if (!round.CellVisible(index)) return;
  round.cellShown[index] = QString(round.cellLetters[index]);
  round.cellRevealed[index] = false;
  ShowRound();
}

bool Form1::CellRevealed(int index) const {
  return index >= 0 && index < kCells && strCell[index]->property(kRevealedProperty).toBool();
}

void Form1::Log(const play::LogEvent& e) {
  using Kind = play::LogEvent::Kind;
  switch (e.kind) {
    case Kind::GameStarted:
      results.StartGame(e.first);
      break;
    case Kind::WordShown:
      results.StartWord(e.first, e.second);
      break;
    case Kind::LetterRight:
      results.LetterRight();
      break;
    case Kind::LetterWrong:
      results.LetterWrong(e.first, e.second);
      break;
    case Kind::HintGiven:
      results.Hint();
      break;
    case Kind::RuleGiven:
      results.RuleGiven(e.first);
      break;
    case Kind::SecondTry:
      results.SecondTry(e.right);
      break;
    case Kind::WordEnded:
      results.FinishWord(OutcomeText(e.end), e.points, e.endedByClock);
      break;
  }
}

// --- Play ------------------------------------------------------------------------------------

void Form1::pictNextWord_Click() {
  TakeOptions();
  Perform(round.NextWord());
}

void Form1::Form_KeyPress(int keyAscii) {
  if (keyAscii < 32 || keyAscii == 127) return;  // Enter, Backspace, Delete and the others
  const std::string byte(1, static_cast<char>(keyAscii & 0xFF));
  const std::u16string typed = platform::text::fromCp1250(byte);
  if (typed.empty()) return;
  TakeOptions();
  Perform(round.Type(QChar(typed.front())));
}

void Form1::pictNextLetter_Click() {
  TakeOptions();
  Perform(round.Hint());
}

void Form1::ReadWord() {
  TakeOptions();
  Perform(round.ReadWord());
}

void Form1::EndGame() {
  Perform(round.EndGame());
}

void Form1::ShowNotice(const QString& notice) {
  if (!noticeTimer) {
    noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    connect(noticeTimer, &QTimer::timeout, this, [this] {
      round.EndNotice();
      ShowRound();
    });
  }
  round.ShowNotice(notice);
  ShowRound();
  noticeTimer->start(kNoticeMs);
  SpeakText(notice);
}

void Form1::Timer1_Timer() {
  TakeOptions();
  Perform(round.Tick(CurrentDateTime()));
  if (letterReadout) waitingForSpeech = EngineIsSpeaking();
}

void Form1::StartGameTime() {
  round.StartGameTime(CurrentDateTime(), gameTimeSetting);
  endTime = round.endTime;
}

// The hint's animation: eight random capitals A … Y (never Z) flash in the cell, each with the
// "shake" sound. The cell keeps one name meanwhile, so that a screen reader does not read the
// random letters.
void Form1::FlashHint(int k) {
  if (k < 0 || k >= kCells) return;
  flashing_ = true;
  flashCell_ = k;
  picCell[k]->show();
  strCell[k]->show();
  strCell[k]->setAccessibleName(QStringLiteral("prázdné"));
  Randomize();
  QPointer<Form1> alive(this);
  for (int flash = 0; flash < kHintFlashes && alive; ++flash) {
    strCell[k]->setText(QChar(65 + static_cast<int>(25 * RandomFraction())));
    QCoreApplication::processEvents();
    PlaySound(QStringLiteral("shake"), true);
  }
  if (!alive) return;
  flashing_ = false;
  flashCell_ = -1;
  strCell[k]->setAccessibleName(QString());
}

// One step of the read-out: a filled cell's name, heard to its end and followed by 0.2 s; an
// empty cell's "empty" sound. The cell is looked at now, not when the read-out began: a letter
// typed meanwhile is read.
void Form1::ReadCell(int i) {
  if (!round.CellVisible(i)) return;
  if (round.CellFilled(i)) {
    const QString name = round.CellName(i);
    SpeakText(name);
    if (!name.isEmpty()) WaitUntilLetterHeard();
    WaitSeconds(0.2);
  } else {
    PlaySound(QStringLiteral("empty"), true);
  }
}

// Waits, processing events, until the text just handed to the engine has been heard: first
// until the engine reports speaking (it reports silence until its audio starts, and a poll in
// that gap would let the next text cut this one off), then until it reports silence. The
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
    if (Timer1->isActive() && letterReadout) {
      WaitSeconds(kStartPollSeconds);  // the tick clears waitingForSpeech
    } else {
      WaitSeconds(kIdlePollSeconds);
      waitingForSpeech = EngineIsSpeaking();
    }
  }
  waitingForSpeech = false;
}

// --- Opening a list --------------------------------------------------------------------------

void Form1::pictOpen_Click() {
  round.BeginOpen();
  mixMode = false;
  englishMode = false;

  if (Chooser())
    Chooser()(this);
  else {
    frmFile chooser(this);
    chooser.exec();
  }
  if (!ListFileExists(wordListPath)) return;
  // A file that is there but cannot be read leaves the running game as it was, and says why.
  const ListFileBytes file = ReadListFile(wordListPath);
  if (!file.ok()) {
    ShowListMessage(this, file.refusal);
    return;
  }
  const WordListContents list = ReadWordList(file.bytes);
  // Everything that went wrong is told in one message, naming the list and the lines, before
  // the game starts and its first question is spoken.
  const QString listName = WordListEntryName(QFileInfo(wordListPath).fileName());
  if (const QString message = ProblemsMessage(list.problems, listName); !message.isEmpty())
    ShowListMessage(this, message);
  if (list.timeSetting) gameTimeSetting = *list.timeSetting;

  TakeOptions();
  const play::Reaction opened =
      round.Open(list, QFileInfo(wordListPath).fileName(), gameTimeSetting, CurrentDateTime());
  mixMode = round.options.mix;
  englishMode = round.options.english;
  endTime = round.endTime;
  Perform(opened);
}

}  // namespace hadanka
