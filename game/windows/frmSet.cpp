// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/frmSet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "game/main/Accessibility.h"
#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/WindowKeys.h"
#include "game/windows/WindowScale.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// Shows and edits the game time as two labels, and the label texts themselves hold the working
// value. Form_Load cuts the minutes and seconds out of gameTimeSetting, SetValue reads a number
// back from its label, steps it and rewrites it, and picOK_Click alone joins both labels into
// gameTimeSetting again. Key releases reach Form_KeyUp through KeyReleased, from the filter on the
// controls or from the window itself, while mouse releases on a number go through NumberMouseUp to
// the same SetValue. Until the time is confirmed nothing outside the window changes except
// minutesSelected, which outlives it.
constexpr int kClientWidth = 4680, kClientHeight = 1890;

// The parent owns the label and deletes it. Labels refuse the focus, so that picOK keeps it and
// the keys keep arriving there.
QLabel* MakeLabel(QWidget* parent, const QRect& rect, double points, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  label->setFont(BoldArial(points));
  label->setAlignment(Qt::AlignCenter);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, kLetterColour);
  label->setPalette(pal);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

}  // namespace

bool frmSet::minutesSelected = false;

// The order matters: Build creates the controls that ScaleToOwner then resizes, and the centring
// needs the final size. With the owner's centre at (500, 400) and a window of 312 x 126, whose own
// centre is (155, 62), the window moves to (345, 338). Form_Load comes last because it writes into
// labels that Build made.
frmSet::frmSet(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  InstallAccessibility();
  Build();
  ScaleToOwner(this, owner);
  if (owner) {
    const QRect o = owner->frameGeometry();
    move(o.center() - rect().center());
  }
  Form_Load();
}

// Creates every control at its unscaled place. The two numbers and the button get this window as
// event filter, since their keys, clicks and focus are handled in eventFilter and not in the
// controls.
void frmSet::Build() {
  setWindowTitle(QStringLiteral("Nastavení"));
  setFixedSize(Px(kClientWidth), Px(kClientHeight));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  lbMin = MakeLabel(this, Twips(840, 240, 1215, 855), 36);
  Label1 = MakeLabel(this, Twips(2160, 240, 255, 735), 36, QStringLiteral(":"));
  lbSec = MakeLabel(this, Twips(2520, 240, 1335, 855), 36);
  lbMin->setAccessibleName(QStringLiteral("minuty"));
  lbSec->setAccessibleName(QStringLiteral("sekundy"));
  lbMin->installEventFilter(this);
  lbSec->installEventFilter(this);

  picOK = new PictureBox(Picture::Ok, this);
  // The picture runs from -120 to 4695 across a client width of 4680, and down to 1935 in a height
  // of 1890, so it reaches past the side and bottom edges and leaves no black gap there.
  picOK->setGeometry(Twips(-120, 1200, 4815, 735));
  picOK->setFocusPolicy(Qt::StrongFocus);
  picOK->setAccessibleName(QStringLiteral("OK"));
  picOK->installEventFilter(this);
  lbOK = MakeLabel(picOK, Twips(1800, 120, 1215, 495), 21.75, QStringLiteral("OK"));
  lbOK->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click on it is a click on OK
  connect(picOK, &PictureBox::clicked, this, &frmSet::picOK_Click);
}

// Reads by fixed position and so expects "00:MM:SS": of "00:05:30" it takes "05" at 3 and "30" at
// 6. The first two digits are not shown, and confirming writes them back as "00".
void frmSet::Form_Load() {
  lbMin->setText(gameTimeSetting.mid(3, 2));
  lbSec->setText(gameTimeSetting.mid(6, 2));
  ShowSelection();
  // picOK, the one control that takes the focus, gets it as the window opens.
}

// Runs at every activation of the window, so the caption is spoken again when the user comes back
// from another window.
void frmSet::Form_Activate() {
  if (!screenReaderActive) SayOpening(true, false);
}

// Only the call that finds both flags clear starts the timer; a later one before it fires just
// adds its flag. Activation and focus together thus give one text, "Nastavení, OK", and focus
// alone gives "OK".
void frmSet::SayOpening(bool caption, bool ok) {
  const bool first = !pendingCaption_ && !pendingOk_;
  pendingCaption_ |= caption;
  pendingOk_ |= ok;
  if (!first) return;
  // A zero timer runs once control is back in the event loop, after the events that open the
  // window had their chance to set a flag. With this as its context it does not fire once the
  // window is destroyed.
  QTimer::singleShot(0, this, [this] {
    QString text = pendingCaption_ ? windowTitle() : QString();
    if (pendingOk_) text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + lbOK->text();
    // Cleared so that the next activation or focus counts as a first call again; left set, they
    // would keep every later call from starting a timer.
    pendingCaption_ = pendingOk_ = false;
    SpeakText(text);
  });
}

void frmSet::ShowSelection() {
  for (QLabel* field : {lbMin, lbSec}) {
    // True for exactly one field: with minutesSelected false, lbMin gives true == false, so no,
    // and lbSec gives false == false, so yes.
    const bool selected = (field == lbMin) == minutesSelected;
    field->setAutoFillBackground(selected);
    QPalette pal = field->palette();
    // Both fields get the blue, but it is painted only where the background fill was switched on
    // above.
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    field->setPalette(pal);
  }
}

// Works from the total in seconds: "00:05:01" is 301, giving 5 minutes and 1 second. Hours are
// folded into the minutes, so "01:00:00" is spoken as 60 minutes.
QString frmSet::ConfirmationText(const QString& setting, bool gameRunning) {
  const qint64 total = SettingSeconds(setting);
  const int minutes = static_cast<int>(total / 60), seconds = static_cast<int>(total % 60);
  QString text;
  // Zero needs its own sentence, since both parts below are left out when they are zero.
  if (total == 0) {
    text = QStringLiteral("Hra bez časového omezení");
  } else {
    text = QStringLiteral("Čas hry ");
    if (minutes)
      text += Counted(minutes, QStringLiteral("minuta"), QStringLiteral("minuty"),
                      QStringLiteral("minut"));
    if (minutes && seconds) text += QStringLiteral(" a ");
    if (seconds)
      text += Counted(seconds, QStringLiteral("sekunda"), QStringLiteral("sekundy"),
                      QStringLiteral("sekund"));
  }
  if (gameRunning) text += QStringLiteral(", platí od dalšího seznamu");
  return text;
}

// Steps the number in the label and speaks the result. "05" with Down becomes "04", "55" with Page
// Up reaches 65 and is held at 59, and "00" with Down stays "00" and is spoken all the same.
// gameTimeSetting is not touched here.
void frmSet::SetValue(QLabel* mControl, int KeyCode) {
  const QString shown = mControl->text();
  const auto leading = platform::text::to32(platform::text::leadingNumber(std::u16string_view(
      reinterpret_cast<const char16_t*>(shown.utf16()), static_cast<std::size_t>(shown.size()))));
  // Text without a leading number counts as 0, so the first step still gives a valid value.
  const qint64 current = leading ? *leading : 0;
  // Clamped rather than tested for exactly 60 and -1, so that a field that somehow starts
  // outside 00-59 comes back into it at the first step.
  // Beyond the described Up and Down: Page Up and Page Down step by ten, Home and End go to
  // the ends of the range.
  qint64 next = current;
  if (KeyCode == vk::Up) next = current + 1;
  if (KeyCode == vk::Down) next = current - 1;
  if (KeyCode == vk::PageUp) next = current + 10;
  if (KeyCode == vk::PageDown) next = current - 10;
  if (KeyCode == vk::Home) next = 0;
  if (KeyCode == vk::End) next = 59;
  mControl->setText(SpacedNumber(std::clamp<qint64>(next, 0, 59)));
  const QString trimmed = TrimSpaces(mControl->text());
  // Only a one-digit result is replaced by its trimmed, zero-filled form. A two-digit one stays as
  // SpacedNumber made it, which is why the readers of these labels trim the text first.
  if (trimmed.size() == 1) mControl->setText(QStringLiteral("0") + trimmed);
  SpeakText(mControl->text());  // also while a screen reader runs: it does not read labels
}

void frmSet::Form_KeyUp(int keyCode) {
  switch (keyCode) {
    case vk::Return:
      picOK_Click();
      break;
    case vk::Escape:
      // Spoken before the window closes; the edited labels are dropped and gameTimeSetting keeps
      // its value.
      SpeakText(QStringLiteral("Čas nezměněn"));
      reject();
      break;
    case vk::Left:
    case vk::Right:
    case vk::Tab:
      // With just two fields, Left, Right and Tab all come to the same switch.
      minutesSelected = !minutesSelected;
      ShowSelection();
      SpeakText(SelectedFieldText());
      break;
    case vk::Up:
    case vk::Down:
    case vk::PageUp:
    case vk::PageDown:
    case vk::Home:
    case vk::End:
      SetValue(minutesSelected ? lbMin : lbSec, keyCode);
      break;
    case vk::F1:
      SpeakText(kHelp);
      break;
    case vk::Shift:
    case vk::Control:
    case vk::Alt:
      break;  // they only modify the next key
    default:
      NothingToDoInWindow();
      break;
  }
}

QString frmSet::SelectedFieldText() const {
  // The count in its Czech form: "1 minuta", "3 minuty", "5 minut".
  const QLabel* field = minutesSelected ? lbMin : lbSec;
  bool number = false;
  // The conversion drops the leading zero, so "05" is spoken as 5, and it reports failure for an
  // empty field.
  const auto n = TrimSpaces(field->text()).toLongLong(&number);
  // A field not in the documented form is spoken as it stands, as it always was.
  if (!number)
    return field->text() + (minutesSelected ? QStringLiteral(" minut") : QStringLiteral(" sekund"));
  return minutesSelected ? Counted(n, QStringLiteral("minuta"), QStringLiteral("minuty"),
                                   QStringLiteral("minut"))
                         : Counted(n, QStringLiteral("sekunda"), QStringLiteral("sekundy"),
                                   QStringLiteral("sekund"));
}

const QString frmSet::kHelp = QStringLiteral(
    "Nastavení času. Šipky vlevo a vpravo přepínají minuty a sekundy, šipky nahoru a dolů "
    "mění čas o jednu, Page Up a Page Down o deset, Enter čas potvrdí, Escape okno zavře.");

// Any button other than the left one steps down. The clicked field changes whether or not it is
// selected, and the selection stays where it was.
void frmSet::NumberMouseUp(QLabel* label, Qt::MouseButton button) {
  SetValue(label, button == Qt::LeftButton ? vk::Up : vk::Down);
}

void frmSet::picOK_Click() {
  // Trimmed because a label may carry padding; without that the spaces would end up in the setting
  // and shift the positions Form_Load reads from.
  gameTimeSetting = QStringLiteral("00:") + TrimSpaces(lbMin->text()) + QStringLiteral(":") +
                    TrimSpaces(lbSec->text());
  // The cast gives null when there is no parent or it is not a Form1; the note about the next list
  // is then left out.
  const auto* game = qobject_cast<const Form1*>(parentWidget());
  SpeakText(ConfirmationText(gameTimeSetting, game && game->Timer1->isActive()));
  accept();
}

void frmSet::picOK_GotFocus() {
  SayOpening(false, true);  // also while a screen reader runs
}

bool frmSet::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

// Repeats are consumed too, though nothing is done for them, so that they do not travel on to
// another handler.
bool frmSet::KeyReleased(QKeyEvent* e) {
  // A held key repeats its press but counts as released once.
  if (!e->isAutoRepeat()) Form_KeyUp(VirtualKeyCode(e->key()));
  return true;
}

bool frmSet::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
      if (watched == picOK) picOK_GotFocus();
      break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      // Every key acts on its release; the presses of Enter and Escape must not close the
      // window first, nor Tab move the focus.
      e->accept();
      // Consumed here, the press never gets to QDialog, which would act on Enter and Escape at
      // once.
      return true;
    case QEvent::KeyRelease:
      return KeyReleased(static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
      if (watched == lbMin || watched == lbSec) return true;  // the release changes the number
      break;
    case QEvent::MouseButtonRelease:
      if (watched == lbMin || watched == lbSec) {
        // The cast holds because both watched objects compared above are labels.
        NumberMouseUp(static_cast<QLabel*>(watched), static_cast<QMouseEvent*>(e)->button());
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, e);
}

// Takes presses that come to the window itself and not to a filtered control. QDialog's own
// handler is left out on purpose of the release rule: it would close the window on the press of
// Escape.
void frmSet::keyPressEvent(QKeyEvent* e) {
  e->accept();
}

// Sees only releases the filter did not consume, so no release is handled twice.
void frmSet::keyReleaseEvent(QKeyEvent* e) {
  KeyReleased(e);
}

}  // namespace hadanka
