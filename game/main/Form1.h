// SPDX-License-Identifier: GPL-3.0-or-later
// Form1, the game's main window: the question, a row of large letter cells for the answer
// word with a cursor marker under the current cell, the position in the list, the score,
// the time and four picture buttons. It owns the game state; it is played by keyboard and
// ear, every key answering in speech or a sound.
//
// Positions are kept in twips (1/1440 inch) of the client area, 15 twips to a pixel, at the
// window's own size (11610 x 6300 twips); a larger window (full screen) scales every control
// and font by the same factor and centres the whole. The window receives every key itself;
// the keyboard focus follows the question and the cell under the cursor only so that a
// screen reader reads them.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "game/play/Round.h"
#include "game/teacher/ResultsLog.h"
#include "game/windows/frmHelp.h"
#include "platform/dialog/Dialog.h"

class QLabel;
class QTimer;

namespace hadanka {

class PictureBox;

// Virtual-key codes of the keys the game handles, and the modifier bits of Form_KeyDown.
namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18,
                     Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
                     Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, Apps = 93,
                     F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119,
                     F9 = 120, F10 = 121, F11 = 122, F12 = 123;
inline constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
}  // namespace vk

// The virtual-key code of a Qt key (0 for keys the game does not know).
int VirtualKeyCode(int qtKey);

class Form1 : public QWidget {
  Q_OBJECT
 public:
  // The longest word a list may hold: two full rows of 13 cells. Longer words are cut here
  // by the list reader, which says so.
  static constexpr int kCells = play::Round::kCells;
  static constexpr int kListSize = 501;
  static constexpr int kFirstRowCells = 13;

  // Runs Form_Load: queries the screen reader, creates the engine, greets, creates the
  // English voice.
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // --- Game state ---------------------------------------------------------------------------
  // The rules and the state of the game (game/play/Round.h); the window shows it and performs
  // its reactions. The names below are the round's fields under the game's own names.
  play::Round round;
  std::array<QString, kListSize>& questionList = round.questionList;
  std::array<QString, kListSize>& answerList = round.answerList;
  std::array<bool, kListSize>& wordUsed = round.wordUsed;
  int& wordCount = round.wordCount;
  int& nextIndex = round.nextIndex;
  int& wordNumber = round.wordNumber;
  QString& currentQuestion = round.currentQuestion;
  QString& currentWord = round.currentWord;
  int& wordLength = round.wordLength;
  std::array<QChar, kCells>& cellLetters = round.cellLetters;
  qint16& cursorPos = round.cursorPos;
  int& score = round.score;
  int& wordPoints = round.wordPoints;
  bool& wordDone = round.wordDone;
  bool& letterTyped = round.letterTyped;
  bool& gameOver = round.gameOver;
  QDateTime& startTime = round.startTime;
  QString& timeText = round.timeText;
  bool waitingForSpeech = false;  // the read-out's wait for the engine (the tick clears it)
  bool& letterReadout = round.letterReadout;
  int& lastWarnSecond = round.lastWarnSecond;
  // The results log of the words of this window's games (a teacher reads it later).
  WordTracker results;

  // --- Controls -----------------------------------------------------------------------------
  PictureBox* picPos = nullptr;
  QLabel* lbPos = nullptr;
  PictureBox* picScore = nullptr;
  QLabel* lbScore = nullptr;
  PictureBox* picTime = nullptr;
  QLabel* lbTime = nullptr;
  PictureBox* picLabel = nullptr;
  QLabel* lbQuestion = nullptr;
  std::array<PictureBox*, kCells> picCell{};
  std::array<QLabel*, kCells> strCell{};
  PictureBox* Picture1 = nullptr;  // the cursor marker
  PictureBox* pictOpen = nullptr;
  PictureBox* pictNextWord = nullptr;
  PictureBox* pictNextLetter = nullptr;
  PictureBox* pictHelp = nullptr;
  QTimer* Timer1 = nullptr;  // the 200 ms game clock, stopped until a list is opened
  // Ends a notice in the question panel (kNoticeMs after it came); made with the first notice.
  QTimer* noticeTimer = nullptr;

  // --- Operations -----------------------------------------------------------------------------
  // Places the marker under cell index (before cell 0 for -1, after the last letter for
  // wordLength), sets cursorPos and lets the window repaint.
  void MoveCursor(qint16 index);
  // Moves the marker to the cell at cursorPos and speaks its letter's name, or plays "empty"
  // when it has none; nothing when that cell is not part of the word.
  void ReadLetterAtCursor();

  // Shows a word in the cells: sets currentQuestion, currentWord, wordLength and
  // cellLetters, hides every cell, then shows the first wordLength cells, empty. At most
  // kCells characters take cells.
  void ShowWordCells(const QString& question, const QString& word);
  // Fills a cell with its letter as if typed (tests, pictures).
  void FillCell(int index);
  bool CellRevealed(int index) const;
  // Carries out a reaction of the round, step by step, then shows the round's state.
  void Perform(const play::Reaction& reaction);
  // The cells, panels, marker and clock as the round has them now.
  void ShowRound();
  void ReadPanel(play::Panel panel, const QString& report);
  // Puts the question in its panel, wrapped onto two lines and made smaller when it is too
  // long for one line at the panel's font.
  void ShowQuestion(const QString& text);
  // Fixes the time of the game just opened from gameTimeSetting: startTime is now, endTime
  // that much later, and the clock counts down (or up, for "00:00:00") by that setting until
  // the next list is opened.
  void StartGameTime();
  // The game-wide options (Module1) as the round plays by them.
  void TakeOptions();

  // Full screen (F11): the whole window scales with the screen; the choice is remembered.
  void SetFullScreen(bool on);
  // The factor by which controls and fonts are scaled (1 in the window's own size).
  double Scale() const { return scale_; }

  bool CellVisible(int index) const;
  QString CellText(int index) const;
  // Where the marker stands, in twips of the client area.
  QPoint MarkerPosTwips() const { return markerTwips_; }
  // Left edge of cell index in twips; 17, which has no cell, continues the second row.
  static int CellLeftTwips(int index);

  // --- Event handlers ---------------------------------------------------------------------------
  void Form_Load();
  void Form_Unload();
  void Form_KeyDown(int keyCode, int shift);
  void Form_KeyUp(int& keyCode, int shift);
  void Form_KeyPress(int keyAscii);  // keyAscii: Windows-1250 code of the typed character
  void picCell_Click(int index);
  void lbTime_Click();
  void pictHelp_Click();
  void pictOpen_Click();
  void pictNextWord_Click();
  void pictNextLetter_Click();
  void ReadWord();
  void Timer1_Timer();
  // A key with nothing to do where it was pressed: the short "nothing" sound.
  void NothingToDo();

  // Shows and speaks the end with the score and stops the clock.
  void EndGame();
  // A notice of the game's own (a results record that cannot be saved): said once, and shown
  // in the question panel for kNoticeMs, after which the question is back (see
  // play::Round::noticeShown).
  void ShowNotice(const QString& notice);
  static constexpr int kNoticeMs = 10000;

  frmHelp* helpWindow() const { return help_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void BuildControls();
  void SetMarkerTwips(int left, int top);
  // Places a control at a rectangle in twips (of its parent; the window's own controls also
  // move by the centring offset) and remembers it for later rescaling.
  void Place(QWidget* w, const QRect& twips);
  void Rescale();
  // The buttons a little lower while a word has a second row of cells.
  void PlaceButtons(bool secondRow);
  bool buttonsDropped_ = false;
  // The keyboard focus on a widget a screen reader should read; the keys still come here.
  void FocusForReader(QWidget* w);
  // The read-out's wait for one spoken letter (game/play).
  void WaitUntilLetterHeard();
  void FlashHint(int cell);
  void ReadCell(int cell);
  void Log(const play::LogEvent& event);

  QPoint markerTwips_;
  int cellHeightTwips_[kCells] = {};
  double scale_ = 1;
  QPoint origin_;  // pixel offset of the scaled client area inside the window
  QPointer<frmHelp> help_;
  // What the panels and the marker last showed of the round (see ShowRound).
  QString shownPosition_ = QStringLiteral("Pozice"), shownScore_ = QStringLiteral("Body"),
          shownTime_ = QStringLiteral("Čas"), shownQuestion_;
  bool flashing_ = false;  // the hint's animation shows its own letters in one cell
  int flashCell_ = -1;
  platform::dialog::Handler previousMessageHandler_;
  bool unloaded_ = false;
};

// How the opening operation lets the pupil choose a list: by default the file chooser frmFile,
// shown modally over owner. The chooser leaves its choice in wordListPath. Tests may put their
// own in its place; SetListChooser returns the previous one (an empty function brings back the
// default).
using ListChooser = std::function<void(QWidget* owner)>;
ListChooser SetListChooser(ListChooser chooser);

// How the opening operation tells the pupil about a list's problems: by default the game's
// own message window frmMessage, shown modally over owner, which speaks the text and waits for
// Enter. Tests may put their own in its place, as with the chooser.
using ListMessenger = std::function<void(QWidget* owner, const QString& text)>;
ListMessenger SetListMessenger(ListMessenger messenger);

}  // namespace hadanka
