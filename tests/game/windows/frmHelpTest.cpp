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
    "*rady : rada k pravopisu a druhý pokus.",
    "F2 při výběru souboru: kontrola seznamu.",
    "Přeji hodně zábavy, Ota Kremen.",
};

// A help window shown and active, the caret on line 1, with its greeting forgotten.
std::unique_ptr<frmHelp> OpenHelp(GameHarness& h) {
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
    QCOMPARE(help->size(), QSize(546, 361));  // 8190 x 5415 twips
  }

  void activationSpeaksTheCaption_data() {
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("no screen reader") << false << QStringList{"Nápověda"};
    QTest::newRow("screen reader") << true << QStringList{};
  }
  void activationSpeaksTheCaption() {
    QFETCH(bool, screenReader);
    QFETCH(QStringList, said);
    GameHarness h;
    hadanka::CreateSpeechEngine();
    hadanka::screenReaderActive = screenReader;
    frmHelp help(nullptr);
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
    QStringList expected = kLines.mid(1);
    expected << ""
             << "";
    QCOMPARE(h.said(), expected);
  }

  void otherKeysAreSilent() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
    for (auto key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_End, Qt::Key_A})
      QTest::keyClick(help->Text1, key);
    QVERIFY(h.said().isEmpty());
  }

  void screenReaderSilencesLinesButEscapeCloses() {
    GameHarness h;
    hadanka::CreateSpeechEngine();
    auto help = OpenHelp(h);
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

  void escapeClosesAndF1OpensAfresh() {
    GameHarness h;
    Form1 form;
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    QPointer<frmHelp> first = form.helpWindow();
    QVERIFY(first);
    first->Text1->setPlainText(QStringLiteral("změněno"));
    QTest::keyClick(first->Text1, Qt::Key_Escape);
    QVERIFY(!first || !first->isVisible());
    QTRY_VERIFY(!first);  // gone once the events are processed
    QTest::keyClick(&form, Qt::Key_F1);
    QVERIFY(form.helpWindow());
    QVERIFY(form.helpWindow()->isVisible());
    QCOMPARE(form.helpWindow()->WindowText(), frmHelp::HelpText());
  }

  // What the box hands out: nothing when empty, nothing (and a beep) from 64,000 characters.
  void windowTextLimits_data() {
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
    help.Text1->setPlainText(QString(length, QChar(u'x')));
    QCOMPARE(help.WindowText(), fetched ? QString(length, QChar(u'x')) : QString());
  }
};

QTEST_MAIN(frmHelpTest)
#include "frmHelpTest.moc"
