// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: its text, the line spoken after each Up and Down, the screen reader's
// silence, Escape, and opening it again from the main window.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/speech/Module1.h"
#include "game/windows/frmHelp.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::frmHelp;
using hadanka::testing::GameHarness;

namespace {

const QStringList kLines{
    "Ovládání programu.",
    "F10: otevření souboru",
    "Enter: další slovo",
    "Insert: doplnit písmeno",
    "Šipka nahoru: přečtení otázky",
    "Šipka dolů: přečtení slova",
    "Šipka vlevo a vpravo : čtení slova po znacích",
    "F5:  přečtení pozice",
    "F6:  přečtení bodů",
    "F7:  přečtení času",
    "F8:  nastavení času",
    "Formát souboru: otázka;slovo",
    "V hlavičce mohou být tyto parametry:",
    "*mix : slova budou vybírána náhodně.",
    "*t:00:00 : zadání času pro hru.",
    "*rady : rady k pravopisu. F2 při výběru: kontrola.",
    "Přeji hodně zábavy, Ota Kremen.",
};

// A help window shown and active, the caret on line 1, with its greeting forgotten.
std::unique_ptr<frmHelp> OpenHelp(GameHarness& h) {
  // Make the speech engine before calling this, as activation speaks the caption. The returned
  // pointer owns the window, so deletion on close is turned off; otherwise Escape would delete the
  // window and the pointer would delete it again.
  auto help = std::make_unique<frmHelp>(nullptr);
  help->setAttribute(Qt::WA_DeleteOnClose, false);
  help->show();
  help->activateWindow();
  if (!QTest::qWaitForWindowActive(help.get())) qWarning("help window not active");
  h.clearSaid();
  return help;
}

}  // namespace

class frmHelpTest : public QObject {
  Q_OBJECT

 private slots:
  void textIsTheSixteenLinesWithCrLf() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    QCOMPARE(help->windowTitle(), QStringLiteral("Nápověda"));
    QCOMPARE(help->WindowText(), kLines.join("\r\n") + "\r\n");
    // 8190 twips wide; taller than the described 5415 twips, so that every line is in view.
    QCOMPARE(help->width(), 546);
    QVERIFY(help->height() >= 361);
  }

  void activationSpeaksTheCaption_data() {
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("no screen reader") << false << QStringList{"Nápověda"};
    QTest::newRow("screen reader") << true << QStringList{};
  }
  // Makes the window itself, because OpenHelp forgets the very greeting that is checked here.
  void activationSpeaksTheCaption() {
    QFETCH(bool, screenReader);
    QFETCH(QStringList, said);
    GameHarness h;
    hadanka::CreateSpeechEngine();
    // Set before the window is shown, since the caption is spoken on activation.
    hadanka::screenReaderActive = screenReader;
    frmHelp help(nullptr);
    // The window is on the stack, so it must not delete itself when closed.
    help.setAttribute(Qt::WA_DeleteOnClose, false);
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QCOMPARE(h.said(), said);
    hadanka::screenReaderActive = false;
  }

  void downAndUpReadTheLine() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    QTest::keyClick(help->Text1, Qt::Key_Down);
    QTest::keyClick(help->Text1, Qt::Key_Up);
    QTest::keyClick(help->Text1, Qt::Key_Up);  // already on line 1: spoken again
    QCOMPARE(h.said(),
             (QStringList{"F10: otevření souboru", "Ovládání programu.", "Ovládání programu."}));
  }

  // Down through the whole text: every line, then the empty line after the last one, whose
  // empty text silences the engine.
  void downThroughTheWholeText() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    for (qsizetype i = 0; i < kLines.size() + 1; ++i) QTest::keyClick(help->Text1, Qt::Key_Down);
    // The caret starts on the first line, so Down never reads it.
    QStringList expected = kLines.mid(1);
    expected << ""
             << "";
    QCOMPARE(h.said(), expected);
  }

  // Every key answers: the keys that move by lines speak the line moved to, F1 says what the
  // keys do, any other key plays the "nothing to do" sound. Left and Right move the caret
  // within its line without speech, as described. From line 1.
  void keySweep_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    const QStringList nothing{"nothing"}, none;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << QStringList{"*"} << none;
    QTest::newRow("End") << int(Qt::Key_End) << QStringList{kLines[0]} << none;
    QTest::newRow("Home") << int(Qt::Key_Home) << QStringList{kLines[0]} << none;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << QStringList{kLines[0]} << none;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << none;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << none;
    QTest::newRow("F1") << int(Qt::Key_F1) << QStringList{frmHelp::kHelp} << none;
    for (auto [name, key] : {std::pair{"Return", Qt::Key_Return},
                             {"space", Qt::Key_Space},
                             {"Tab", Qt::Key_Tab},
                             {"a letter", Qt::Key_A},
                             {"Backspace", Qt::Key_Backspace},
                             {"Delete", Qt::Key_Delete},
                             {"Insert", Qt::Key_Insert},
                             {"F5", Qt::Key_F5},
                             {"F10", Qt::Key_F10},
                             {"F11", Qt::Key_F11}})
      QTest::newRow(name) << int(key) << none << nothing;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << none << none;
  }
  void keySweep() {
    QFETCH(int, key);
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    h.sounds.clear();
    QTest::keyClick(help->Text1, static_cast<Qt::Key>(key));
    QFETCH(QStringList, said);
    if (said == QStringList{"*"}) {  // a page further down: some later line
      QCOMPARE(h.said().size(), 1);
      QVERIFY(h.said().first() != kLines[0]);
    } else {
      QCOMPARE(h.said(), said);
    }
    QTEST(h.sounds.names(), "sounds");
    QCOMPARE(help->Text1->toPlainText(), QString(frmHelp::HelpText()).remove(u'\r'));  // unchanged
  }

  void screenReaderSilencesLinesButEscapeCloses() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    // Turned on only after the window is open, so the silence checked below concerns the line keys
    // and not the greeting.
    hadanka::screenReaderActive = true;
    QTest::keyClick(help->Text1, Qt::Key_Down);
    QTest::keyClick(help->Text1, Qt::Key_Up);
    QVERIFY(h.said().isEmpty());
    QTest::keyClick(help->Text1, Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    hadanka::screenReaderActive = false;
  }

  // The line spoken is the line marked: one full-width mark in swapped colours on the caret's
  // line; Escape says the help is closed.
  void spokenLineIsHighlightedAndEscapeSpeaks() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    for (int i = 0; i < 4; ++i) QTest::keyClick(help->Text1, Qt::Key_Down);
    const QList<QTextEdit::ExtraSelection> marks = help->Text1->extraSelections();
    // One mark after four moves shows that each move replaces the earlier mark instead of adding
    // to it.
    QCOMPARE(marks.size(), 1);
    QVERIFY(marks[0].format.property(QTextFormat::FullWidthSelection).toBool());
    QCOMPARE(marks[0].format.background().color(), QColor(255, 255, 128));
    QCOMPARE(marks[0].format.foreground().color(), QColor(0, 0, 128));
    QCOMPARE(marks[0].cursor.block().text(), h.said().last());
    QCOMPARE(h.said().last(), QStringLiteral("Šipka nahoru: přečtení otázky"));
    QTest::keyClick(help->Text1, Qt::Key_Escape);
    QCOMPARE(h.said().last(), QStringLiteral("Nápověda zavřena"));
    QVERIFY(!help->isVisible());
  }

  // Here the main window makes the help, so its deletion on close is left as it is, and the
  // QPointer turns null once the window is gone.
  void escapeClosesAndF1OpensAfresh() {
    GameHarness h;
    Form1 form;
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    QPointer<frmHelp> first = form.helpWindow();
    QVERIFY(first);
    // Spoils the text of the first window; the second must show the full help again, which proves
    // it is not the old one reused.
    first->Text1->setPlainText(QStringLiteral("změněno"));
    QTest::keyClick(first->Text1, Qt::Key_Escape);
    // Right after Escape the window may be hidden but not yet deleted, so both states pass.
    QVERIFY(!first || !first->isVisible());
    QTRY_VERIFY(!first);  // gone once the events are processed
    QTest::keyClick(&form, Qt::Key_F1);
    QVERIFY(form.helpWindow());
    QVERIFY(form.helpWindow()->isVisible());
    QCOMPARE(form.helpWindow()->WindowText(), frmHelp::HelpText());
  }

  // What the box hands out: nothing when empty, nothing (and a beep) from 64,000 characters.
  void windowTextLimits_data() {
    // The rows stand on both sides of each limit: 0 and 1, then 63999 and 64000.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one character") << 1 << true;
    QTest::newRow("63999 characters") << 63999 << true;
    QTest::newRow("64000 characters") << 64000 << false;
  }
  void windowTextLimits() {
    QFETCH(int, length);
    QFETCH(bool, fetched);
    GameHarness h;
    frmHelp help(nullptr);
    // The text has no line breaks, so no CR LF pairs add to the length.
    help.Text1->setPlainText(QString(length, QChar(u'x')));
    // A refused text comes back as an empty string, so the caller cannot tell an overlong text
    // from an empty box by the result.
    QCOMPARE(help.WindowText(), fetched ? QString(length, QChar(u'x')) : QString());
  }
};

QTEST_MAIN(frmHelpTest)
#include "frmHelpTest.moc"
