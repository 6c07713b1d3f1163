// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/main/Form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "game/main/Accessibility.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/CharName.h"
#include "game/speech/Module1.h"
#include "game/speech/ScreenReader.h"
#include "game/windows/frmHelp.h"
#include "game/windows/frmSet.h"
#include "platform/profile/Profile.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

const QString kGreeting = QStringLiteral("Hra začíná, zvolte soubor");

// Client area and the fixed geometry of the controls, in twips.
constexpr int kClientWidth = 11610, kClientHeight = 6300;
// The second row starts below the cursor marker (whose bottom is at 4255) and is a little
// lower than the first, so that a long word's last letters neither touch the marker nor the
// buttons, which step down by kButtonsDrop while a word has a second row.
constexpr int kFirstRowTop = 2640, kSecondRowTop = 4300;
constexpr int kCellWidth = 855, kFirstRowHeight = 1080, kSecondRowHeight = 900;
constexpr int kButtonsTop = 5160, kButtonsDrop = 120;
constexpr int kMarkerWidth = 405, kMarkerHeight = 375;
constexpr int kMarkerGap = 2800;  // the marker's top is this plus the height of cell 0
constexpr int kMarkerShift = 250;
// The smallest size a long question is shrunk to, in points at the window's own size.
constexpr double kSmallestQuestionPoints = 14;

constexpr const char* kTwipsProperty = "hadankaTwips";
constexpr const char* kPointsProperty = "hadankaPoints";

// The game's own settings: $XDG_CONFIG_HOME/hadanka/hadanka.ini, section [Okno], key
// CelaObrazovka (1 = start full screen).
QString SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/hadanka/hadanka.ini");
}

bool FullScreenSetting() {
  const auto v =
      platform::profile::readInt(SettingsFile().toStdString(), u"Okno", u"CelaObrazovka");
  return v && *v != 0;
}

void SaveFullScreenSetting(bool on) {
  const QString file = SettingsFile();
  QDir().mkpath(QFileInfo(file).path());
  platform::profile::writeString(file.toStdString(), u"Okno", u"CelaObrazovka", on ? u"1" : u"0");
}

QLabel* MakeLabel(QWidget* parent, double points, Qt::Alignment align) {
  auto* label = new QLabel(parent);
  label->setProperty(kPointsProperty, points);
  label->setFont(BoldArial(points));
  label->setAlignment(align);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, kLetterColour);
  label->setPalette(pal);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

}  // namespace

int VirtualKeyCode(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;  // the same codes
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::Return;
    case Qt::Key_Escape:
      return vk::Escape;
    case Qt::Key_Space:
      return vk::Space;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return vk::End;
    case Qt::Key_Home:
      return vk::Home;
    case Qt::Key_Left:
      return vk::Left;
    case Qt::Key_Up:
      return vk::Up;
    case Qt::Key_Right:
      return vk::Right;
    case Qt::Key_Down:
      return vk::Down;
    case Qt::Key_Insert:
      return vk::Insert;
    case Qt::Key_Delete:
      return vk::Delete;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Menu:
      return vk::Apps;
    default:
      return 0;
  }
}

Form1::Form1(QWidget* parent) : QWidget(parent) {
  InstallAccessibility();
  setWindowTitle(QStringLiteral("Hadanka"));
  setAccessibleName(QStringLiteral("Hadanka"));
  // The window's own size is its smallest; larger (full screen), everything grows with it.
  setMinimumSize(Px(kClientWidth), Px(kClientHeight));
  resize(Px(kClientWidth), Px(kClientHeight));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  BuildControls();
  // A results record that cannot be written is said once, spoken and shown; the game goes on.
  results.SetFailureNotice(this, [this](const QString& notice) { ShowNotice(notice); });

  // Messages of the engine ("Load Error.", a device error) appear as message boxes over the
  // game; the hook is in place before the engine is created.
  QPointer<Form1> self(this);
  previousMessageHandler_ = platform::dialog::setHandler(
      [self](const std::string& title, const std::string& text, platform::dialog::Icon icon) {
        // A message from another thread (the engine's tick watchdog) is shown on the game's.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [title, text, icon] { platform::dialog::showMessage(text, title, icon); },
              Qt::QueuedConnection);
          return;
        }
        QMessageBox box(self);
        box.setWindowTitle(title.empty() ? QStringLiteral("Hadanka")
                                         : QString::fromStdString(title));
        box.setText(QString::fromStdString(text));
        switch (icon) {
          case platform::dialog::Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
          case platform::dialog::Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
          case platform::dialog::Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
          case platform::dialog::Icon::None:
            break;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
      });

  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  Form_Load();
  if (FullScreenSetting()) setWindowState(windowState() | Qt::WindowFullScreen);
}

Form1::~Form1() {
  Form_Unload();
  platform::dialog::setHandler(std::move(previousMessageHandler_));
}

void Form1::BuildControls() {
  const auto panel = [this](int l, int t, int w, int h, QLabel*& label, int lw, int lh,
                            int ll = 120, int lt = 90, double points = 21.75,
                            Qt::Alignment align = Qt::AlignCenter) {
    auto* box = new PictureBox(Picture::Panel, this);
    Place(box, QRect(l, t, w, h));
    label = MakeLabel(box, points, align);
    Place(label, QRect(ll, lt, lw, lh));
    return box;
  };
  picPos = panel(240, 480, 3060, 675, lbPos, 2895, 495);
  picScore = panel(4320, 480, 2985, 645, lbScore, 2775, 495);
  picTime = panel(8160, 480, 3150, 630, lbTime, 2895, 495);
  picLabel = panel(240, 1560, 11160, 735, lbQuestion, 10935, 735, 120, 0, 27.75,
                   Qt::AlignLeft | Qt::AlignVCenter);
  lbQuestion->setWordWrap(true);
  SetAccessiblePrefix(lbPos, QStringLiteral("Pozice"), QStringLiteral("žádná"));
  SetAccessiblePrefix(lbScore, QStringLiteral("Body"), QStringLiteral("žádné"));
  // The time changes every second: a screen reader would be told each time. It has a fixed
  // name instead, and F7 speaks the time on request. No description: the panel takes the
  // focus only for F7, and Orca would read "Čas přečte klávesa F7" after every report.
  SetAccessiblePrefix(lbTime, QStringLiteral("Čas"), QString());  // a status panel like the others
  lbTime->setAccessibleName(QStringLiteral("Čas"));
  SetAccessiblePrefix(lbQuestion, QStringLiteral("Otázka"), QStringLiteral("žádná"));
  SetAccessibleDetail(lbQuestion, [this](const QString& shown) {
    if (round.gameOver) return QStringLiteral("počet bodů ") + QString::number(round.score);
    return shown == round.currentQuestion && round.wordLength > 0 ? LettersText(round.wordLength)
                                                                  : QString();
  });
  connect(picTime, &PictureBox::clicked, this, &Form1::lbTime_Click);

  for (int i = 0; i < kCells; ++i) {
    const bool firstRow = i < kFirstRowCells;
    cellHeightTwips_[i] = firstRow ? kFirstRowHeight : kSecondRowHeight;
    picCell[i] = new PictureBox(Picture::Cell, this);
    Place(picCell[i], QRect(CellLeftTwips(i), firstRow ? kFirstRowTop : kSecondRowTop, kCellWidth,
                            cellHeightTwips_[i]));
    // Letters past the 13th look like the first thirteen: the same large font (in the small
    // default font they could not be read by the children the game is for) and the same
    // place in the cell (lower down, a capital's háček or čárka would be cut off).
    strCell[i] = MakeLabel(picCell[i], 33.75, Qt::AlignCenter);
    Place(strCell[i], QRect(120, 120, 615, 735));
    SetCellAccessibility(picCell[i], strCell[i], i);
    connect(picCell[i], &PictureBox::clicked, this, [this, i] { picCell_Click(i); });
  }
  // The question and the cell under the cursor take the focus for a screen reader; the keys
  // they receive are the window's.
  for (QWidget* w : std::initializer_list<QWidget*>{lbQuestion}) w->installEventFilter(this);
  for (QLabel* cell : strCell) cell->installEventFilter(this);

  Picture1 = new PictureBox(Picture::Marker, this);
  Picture1->setAccessibleName(QStringLiteral("Kurzor"));
  SetMarkerTwips(CellLeftTwips(0), kMarkerGap + kFirstRowHeight);

  const auto button = [this](Picture picture, int l, int t, int w, int h, const QString& tip) {
    auto* box = new PictureBox(picture, this);
    Place(box, QRect(l, t, w, h));
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    return box;
  };
  pictOpen = button(Picture::Open, 480, kButtonsTop, 2775, 735, QStringLiteral("Otevřít"));
  pictNextWord =
      button(Picture::NextWord, 3360, kButtonsTop, 2775, 975, QStringLiteral("Další slovo"));
  pictNextLetter =
      button(Picture::NextLetter, 6240, kButtonsTop, 2895, 735, QStringLiteral("Další písmeno"));
  pictHelp = button(Picture::Help, 9120, kButtonsTop, 2175, 735, QStringLiteral("Nápověda"));
  connect(pictOpen, &PictureBox::clicked, this, &Form1::pictOpen_Click);
  connect(pictNextWord, &PictureBox::clicked, this, &Form1::pictNextWord_Click);
  connect(pictNextLetter, &PictureBox::clicked, this, &Form1::pictNextLetter_Click);
  connect(pictHelp, &PictureBox::clicked, this, &Form1::pictHelp_Click);

  Timer1 = new QTimer(this);
  Timer1->setInterval(200);
  connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

void Form1::PlaceButtons(bool secondRow) {
  if (secondRow == buttonsDropped_) return;
  buttonsDropped_ = secondRow;
  for (PictureBox* b : {pictOpen, pictNextWord, pictNextLetter, pictHelp}) {
    QRect r = b->property(kTwipsProperty).toRect();
    r.moveTop(kButtonsTop + (secondRow ? kButtonsDrop : 0));
    Place(b, r);
  }
}

void Form1::Place(QWidget* w, const QRect& twips) {
  w->setProperty(kTwipsProperty, twips);
  const auto px = [this](int t) { return static_cast<int>(std::lround(Px(t) * scale_)); };
  QRect r(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
  if (w->parentWidget() == this) r.translate(origin_);
  w->setGeometry(r);
}

void Form1::Rescale() {
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant twips = w->property(kTwipsProperty);
    if (twips.isValid()) Place(w, twips.toRect());
    const QVariant points = w->property(kPointsProperty);
    if (points.isValid()) w->setFont(BoldArial(points.toDouble() * scale_));
  }
  ShowQuestion(lbQuestion->text());
}

void Form1::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!lbQuestion) return;  // not built yet
  const double sx = width() / double(Px(kClientWidth)), sy = height() / double(Px(kClientHeight));
  scale_ = std::max(1.0, std::min(sx, sy));
  origin_ = QPoint(static_cast<int>((width() - Px(kClientWidth) * scale_) / 2),
                   static_cast<int>((height() - Px(kClientHeight) * scale_) / 2));
  origin_ = QPoint(std::max(0, origin_.x()), std::max(0, origin_.y()));
  Rescale();
}

void Form1::SetFullScreen(bool on) {
  if (on)
    setWindowState(windowState() | Qt::WindowFullScreen);
  else
    setWindowState(windowState() & ~Qt::WindowFullScreen);
  SaveFullScreenSetting(on);
  SpeakText(on ? QStringLiteral("Celá obrazovka") : QStringLiteral("Okno"));
}

void Form1::ShowQuestion(const QString& text) {
  lbQuestion->setText(text);
  const double base = 27.75 * scale_;
  const QRect box = lbQuestion->contentsRect();
  double points = base;
  QFont font = BoldArial(points);
  // One line at the full size if it fits; else wrapped, smaller step by step until the
  // lines fit the panel's height (never below kSmallestQuestionPoints).
  while (points > kSmallestQuestionPoints * scale_) {
    const QFontMetrics m(font);
    const QRect needed =
        m.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    if (needed.height() <= box.height() && needed.width() <= box.width()) break;
    points -= 0.75 * scale_;
    font = BoldArial(points);
  }
  lbQuestion->setFont(font);
}

void Form1::FocusForReader(QWidget* w) {
  // Visible in the window, which itself may not be on screen yet (at start-up).
  if (!w || !w->isVisibleTo(this)) return;
  if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::TabFocus);
  w->setFocus(Qt::OtherFocusReason);
}

bool Form1::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return event(e);  // the window's keys, wherever the focus stands
    default:
      return QWidget::eventFilter(watched, e);
  }
}

int Form1::CellLeftTwips(int index) {
  index = std::clamp(index, 0, kCells);
  return index < kFirstRowCells ? 240 + 840 * index : 360 + 840 * (index - kFirstRowCells);
}

void Form1::SetMarkerTwips(int left, int top) {
  markerTwips_ = QPoint(left, top);
  Place(Picture1, QRect(left, top, kMarkerWidth, kMarkerHeight));
  Picture1->raise();  // over the second row, which it may overlap
}

bool Form1::CellVisible(int index) const {
  return index >= 0 && index < kCells && !picCell[index]->isHidden();
}

QString Form1::CellText(int index) const {
  return index >= 0 && index < kCells ? strCell[index]->text() : QString();
}

void Form1::Form_Load() {
  screenReaderActive = QueryScreenReader();
  round.options.screenReader = screenReaderActive;
  // A screen reader that starts or ends while the game runs counts at once, for the round too.
  WatchScreenReader([form = QPointer<Form1>(this)](bool active) {
    screenReaderActive = active;
    if (form) form->round.options.screenReader = active;
  });
  Timer1->stop();
  CreateSpeechEngine();
  BuildCharacterNames();
  gameTimeSetting = QStringLiteral("00:00:00");
  for (QLabel* l : {lbPos, lbScore, lbTime, lbQuestion}) l->show();
  lbPos->setText(QStringLiteral("Pozice"));
  lbScore->setText(QStringLiteral("Body"));
  lbTime->setText(QStringLiteral("Čas"));
  round.questionShown = shownQuestion_ = kGreeting;
  ShowQuestion(kGreeting);
  FocusForReader(lbQuestion);  // a screen reader reads the greeting there
  for (int i = 0; i < kCells; ++i) {
    picCell[i]->hide();
    strCell[i]->hide();
  }
  Picture1->hide();
  SetMarkerTwips(markerTwips_.x(), kMarkerGap + cellHeightTwips_[0]);
  if (!screenReaderActive) SpeakText(windowTitle() + QStringLiteral(" ") + kGreeting);
  CreateEnglishVoice();
}

void Form1::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  Timer1->stop();
  results.FinishWord(outcome::kUnfinished, 0);
  ReleaseEnglishVoice();
  ReleaseSpeechEngine();
  // The file chooser and the time setting window are modal and closed by then.
  if (help_) help_->close();
}

void Form1::closeEvent(QCloseEvent* e) {
  Form_Unload();
  e->accept();
}

bool Form1::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ShortcutOverride:
      // The window sees every key before anything else does.
      e->accept();
      return true;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      // A held key repeats its press: that is not a second letter nor a second step.
      if (k->isAutoRepeat()) return true;
      const Qt::KeyboardModifiers m = k->modifiers();
      const int shift = (m & Qt::ShiftModifier ? vk::ShiftMask : 0) |
                        (m & Qt::ControlModifier ? vk::CtrlMask : 0) |
                        (m & Qt::AltModifier ? vk::AltMask : 0);
      QPointer<Form1> alive(this);
      if (const int code = VirtualKeyCode(k->key())) Form_KeyDown(code, shift);
      // Only printable characters are letters: Delete's "\x7f", Backspace, Escape, Tab and
      // the other control characters are not.
      const QString typed = k->text();
      if (alive && !typed.isEmpty() && typed.at(0).unicode() >= 32 &&
          typed.at(0).unicode() != 127) {
        // Typed characters arrive in their single-byte code; one the code page cannot hold
        // cannot be a letter of a word list either: it has no place, like a key on a filled
        // cell.
        if (const auto c = platform::text::cp1250Code(typed.at(0).unicode())) {
          Form_KeyPress(*c);
        } else {
          TakeOptions();
          Perform(round.Type(typed.at(0)));
        }
      }
      return true;
    }
    case QEvent::KeyRelease: {
      int code = VirtualKeyCode(static_cast<QKeyEvent*>(e)->key());
      Form_KeyUp(code, 0);
      return true;
    }
    default:
      return QWidget::event(e);
  }
}

void Form1::NothingToDo() {
  PlaySound(QStringLiteral("nothing"), false);
}

void Form1::Form_KeyDown(int keyCode, int shift) {
  TakeOptions();
  switch (keyCode) {
    case vk::Left:
      Perform(round.Left());
      break;
    case vk::Right:
      Perform(round.Right());
      break;
    case vk::Home:
      Perform(round.Home());
      break;
    case vk::End:
      Perform(round.End());
      break;
    case vk::Insert:
      pictNextLetter_Click();
      break;
    case vk::Return:
      Perform(round.Enter(!wordListPath.isEmpty()));
      break;
    case vk::Up:
      Perform(round.ReadQuestion());
      break;
    case vk::Down:
      ReadWord();
      break;
    case vk::F1:
      pictHelp_Click();
      break;
    case vk::F4:
      if (shift & (vk::ShiftMask | vk::CtrlMask | vk::AltMask))
        close();
      else
        NothingToDo();
      break;
    case vk::F5:
      Perform(round.ReadPosition());
      break;
    case vk::F6:
      Perform(round.ReadScore());
      break;
    case vk::F7:
      Perform(round.ReadTime());
      break;
    case vk::F8:
      lbTime_Click();
      break;
    case vk::F10:
      // Consumed here (event() accepts every key), so no menu activation follows.
      pictOpen_Click();
      break;
    case vk::F11:
      SetFullScreen(!isFullScreen());
      break;
    case vk::Back:
    case vk::Delete:  // also the keypad's
    case vk::Tab:
    case vk::Escape:
    case vk::PageUp:
    case vk::PageDown:
    case vk::Apps:
    case vk::F2:
    case vk::F3:
    case vk::F9:
    case vk::F12:
      NothingToDo();
      break;
    default:
      break;  // letters, digits and the space are typed; Shift, Ctrl and Alt only modify
  }
}

void Form1::Form_KeyUp(int& keyCode, int) {
  keyCode = 0;
}

void Form1::MoveCursor(qint16 index) {
  int left;
  if (index < 0)
    left = CellLeftTwips(0);
  else if (index < wordLength)
    left = CellLeftTwips(index) + kMarkerShift;
  else
    left = CellLeftTwips(wordLength) - kMarkerShift;
  SetMarkerTwips(left, markerTwips_.y());
  cursorPos = index;
  // The read-out speaks every letter itself: a screen reader following the marker would say
  // each a second time.
  if (CellVisible(index) && !letterReadout) FocusForReader(strCell[index]);
  QCoreApplication::processEvents();
}

void Form1::ReadLetterAtCursor() {
  TakeOptions();
  Perform(round.ReadLetterAtCursor());
}

void Form1::picCell_Click(int index) {
  Perform(round.MoveTo(index));
}

void Form1::pictHelp_Click() {
  if (help_) {
    help_->show();
    help_->raise();
    help_->activateWindow();
    return;
  }
  help_ = new frmHelp(this);
  help_->show();
  help_->activateWindow();
}

void Form1::lbTime_Click() {
  frmSet window(this);
  window.exec();
}

}  // namespace hadanka
