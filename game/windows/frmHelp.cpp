// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/windows/frmHelp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "game/main/Accessibility.h"
#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/WindowKeys.h"
#include "game/windows/WindowScale.h"
#include "platform/text/Text.h"

namespace hadanka {

namespace {
constexpr int kClientWidth = 8190, kClientHeight = 5415;
constexpr qsizetype kTextLimit = 64001;  // length + 1 at which the text is not fetched

std::u16string_view View(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}
}  // namespace

QString frmHelp::HelpText() {
  static const char16_t* const kLines[] = {
      u"Ovládání programu.",
      u"F10: otevření souboru",
      u"Enter: další slovo",
      u"Insert: doplnit písmeno",
      u"Šipka nahoru: přečtení otázky",
      u"Šipka dolů: přečtení slova",
      u"Šipka vlevo a vpravo : čtení slova po znacích",
      u"F5:  přečtení pozice",
      u"F6:  přečtení bodů",
      u"F7:  přečtení času",
      u"F8:  nastavení času",
      u"Formát souboru: otázka;slovo",
      u"V hlavičce mohou být tyto parametry:",
      u"*mix : slova budou vybírána náhodně.",
      u"*t:00:00 : zadání času pro hru.",
      u"*rady : rady k pravopisu. F2 při výběru: kontrola.",
      u"Přeji hodně zábavy, Ota Kremen.",
  };
  QString text;
  for (const char16_t* line : kLines) text += QString::fromUtf16(line) + QStringLiteral("\r\n");
  return text;
}

frmHelp::frmHelp(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  InstallAccessibility();
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Nápověda"));
  setFixedSize(Px(kClientWidth), Px(kClientHeight));

  Text1 = new QPlainTextEdit(this);
  Text1->setGeometry(0, 0, Px(8175), Px(5415));
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The caret moves with the keys, but the text cannot be changed by a stray key.
  Text1->setReadOnly(true);
  Text1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Text1->setFont(BoldArial(15.75));
  QPalette pal = Text1->palette();
  pal.setColor(QPalette::Text, QColor(255, 255, 128));
  pal.setColor(QPalette::Base, QColor(0, 0, 128));
  Text1->setPalette(pal);
  Text1->setAccessibleName(windowTitle());
  Text1->installEventFilter(this);
  setFocusProxy(Text1);
  // The line that is spoken stands out: its colours swapped, over the window's whole width.
  connect(Text1, &QPlainTextEdit::cursorPositionChanged, this, &frmHelp::HighlightCaretLine);

  // Fitted at the window's own size, so that the factor of full screen keeps all the lines
  // inside the game; fitted again at that factor (wrapping may differ a row).
  FitLines(owner);
  ScaleToOwner(this, owner);
  FitLines(owner);
  if (owner) {
    const QRect o = owner->frameGeometry();
    move(o.center() - rect().center());
  }
  Form_Load();
}

// Every line in view at once: the box is made as tall as the text needs (its wrapped rows
// counted, one spare row included) when the described size would hide the last lines.
void frmHelp::FitLines(const QWidget* owner) {
  const QFontMetrics m(Text1->font());
  const int margins =
      2 * (Text1->frameWidth() + static_cast<int>(Text1->document()->documentMargin()));
  const int available = Text1->width() - margins - Text1->verticalScrollBar()->sizeHint().width() -
                        m.averageCharWidth();
  int rows = 2;  // spare rows: the box's own line height is a little above the font's
  for (const QString& line : HelpText().split(QStringLiteral("\r\n")))
    rows += std::max(1, (m.horizontalAdvance(line) + available - 1) / std::max(1, available));
  int needed = m.lineSpacing() * rows + margins;
  // Never beyond the game's window: there the lines are read by voice as the caret moves.
  if (owner && owner->height() > 0) needed = std::min(needed, owner->height() * 95 / 100);
  if (needed <= height()) return;
  setFixedSize(width(), needed);
  Text1->setGeometry(0, 0, Text1->width(), needed);
}

void frmHelp::Form_Load() {
  // The box keeps its lines apart itself; the CR LF ends come back in WindowText.
  QString text = HelpText();
  text.remove(u'\r');
  Text1->setPlainText(text);
  Text1->moveCursor(QTextCursor::Start);
  HighlightCaretLine();
  Text1->setFocus();
}

void frmHelp::HighlightCaretLine() {
  QTextEdit::ExtraSelection line;
  line.format.setBackground(QColor(255, 255, 128));
  line.format.setForeground(QColor(0, 0, 128));
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = Text1->textCursor();
  line.cursor.clearSelection();
  Text1->setExtraSelections({line});
}

void frmHelp::Form_Activate() {
  if (!screenReaderActive) SpeakText(windowTitle());
}

void frmHelp::Text1_KeyUp(int keyCode) {
  // The caret has moved by then: the line it moved to is spoken. Beyond the described Up and
  // Down, every key that moves it by lines speaks the line too.
  if (keyCode == vk::Up || keyCode == vk::Down || keyCode == vk::PageUp ||
      keyCode == vk::PageDown || keyCode == vk::Home || keyCode == vk::End) {
    if (!screenReaderActive) SpeakText(CurrentLineText());
  } else if (keyCode == vk::Escape) {
    // The game is back; a screen reader says so itself as the focus returns there.
    if (!screenReaderActive) SpeakText(QStringLiteral("Nápověda zavřena"));
    close();
  }
}

QString frmHelp::WindowText() const {
  QString text = Text1->toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  const qsizetype size = text.size() + 1;
  if (size >= kTextLimit) {
    QApplication::beep();
    return QString();
  }
  if (size < 2) return QString();
  // The box holds single-byte text: what the code page lacks comes back as "?".
  return QString::fromStdU16String(
      platform::text::fromCp1250(platform::text::toCp1250(View(text))));
}

QString frmHelp::CurrentLineText() const {
  const QTextCursor caret = Text1->textCursor();
  const QTextBlock block = caret.block();
  qsizetype startInBlock = 0, length = block.length() - 1;  // without the block's break
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
    const QTextLine line = layout->lineForTextPosition(caret.positionInBlock());
    if (line.isValid()) {
      startInBlock = line.textStart();
      length = line.textLength();
      // A wrapped row's length does not count the break at the end of the paragraph.
      if (startInBlock + length > block.length() - 1) length = block.length() - 1 - startInBlock;
    }
  }
  // Every earlier line break is two characters (CR LF) in the box's text, one in the document.
  const qsizetype start = block.position() + block.blockNumber() + startInBlock;
  return WindowText().mid(start, length);
}

const QString frmHelp::kHelp = QStringLiteral(
    "Nápověda. Šipkami nahoru a dolů se čte po řádcích, Page Up, Page Down, Home a End skočí "
    "dál, Escape nápovědu zavře.");

// Keys that move the caret are the text box's; Escape closes the window on its release; F1
// says what the keys do; any other key (Enter, space, Tab, letters, the function keys) has
// nothing to do here and plays the "nothing to do" sound, which the box would leave silent.
bool frmHelp::KeyPressed(QKeyEvent* k) {
  switch (k->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
      return false;
    case Qt::Key_F1:
      if (!k->isAutoRepeat()) SpeakText(kHelp);
      return true;
    default:
      if (!IsModifierKey(k->key()) && !k->isAutoRepeat()) NothingToDoInWindow();
      return true;
  }
}

bool frmHelp::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text1 &&
      (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return false;
    }
    return KeyPressed(k);
  }
  if (watched == Text1 && e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    // A held key repeats its press but is released once, as the key-up event always was.
    if (!k->isAutoRepeat()) Text1_KeyUp(VirtualKeyCode(k->key()));
    return k->key() == Qt::Key_Escape;
  }
  return QWidget::eventFilter(watched, e);
}

bool frmHelp::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QWidget::event(e);
}

}  // namespace hadanka
