#include "game/windows/frmHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "game/main/Accessibility.h"
#include "game/main/Form1.h"
#include "game/main/Look.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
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
      u"*rady : rada k pravopisu a druhý pokus.",
      u"F2 při výběru souboru: kontrola seznamu.",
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

  if (owner) {
    const QRect o = owner->frameGeometry();
    move(o.center() - rect().center());
  }
  Form_Load();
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
  if (keyCode == vk::Up || keyCode == vk::Down) {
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

bool frmHelp::eventFilter(QObject* watched, QEvent* e) {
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
