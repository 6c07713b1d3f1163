// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the game, through Qt's accessibility interface (the one the
// AT-SPI bridge reads): the tree of roles and names of the main window, where the focus stands
// as the question changes and the cursor moves, the OK buttons' names, hidden controls left
// out, and a time label that does not change its name every second; and, with a screen reader
// running, the game leaving to it what it reads from the focus.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "game/main/Accessibility.h"
#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "game/windows/frmSet.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::GameHarness;

namespace {

// The roles by the names the AT-SPI bridge gives them.
QString RoleName(QAccessible::Role role) {
  static const QHash<QAccessible::Role, QString> kNames{
      {QAccessible::Window, "frame"},       {QAccessible::Dialog, "dialog"},
      {QAccessible::Pane, "pane"},          {QAccessible::StaticText, "label"},
      {QAccessible::Button, "button"},      {QAccessible::List, "list"},
      {QAccessible::ListItem, "list item"}, {QAccessible::Client, "filler"},
  };
  return kNames.value(role, QStringLiteral("role %1").arg(int(role)));
}

// One line per node: indentation by depth, role, name in quotes, and "*" for the focus.
void Dump(QAccessibleInterface* node, int depth, QStringList& out) {
  if (!node) return;
  const QAccessible::State state = node->state();
  out << QString(depth * 2, u' ') + RoleName(node->role()) + QStringLiteral(" \"") +
             node->text(QAccessible::Name) + u'"' +
             (state.focused ? QStringLiteral(" *") : QString()) +
             (state.invisible ? QStringLiteral(" (invisible)") : QString());
  for (int i = 0; i < node->childCount(); ++i) Dump(node->child(i), depth + 1, out);
}

QStringList Tree(QObject* root) {
  QStringList out;
  Dump(QAccessible::queryAccessibleInterface(root), 0, out);
  return out;
}

QString Focused(QWidget* window) {
  QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(window)->focusChild();
  return focus ? focus->text(QAccessible::Name) : QString();
}

// A game window, active, with a two-word list "opened" as the reader leaves it.
struct Game {
  explicit Game(bool screenReader = false) : h(screenReader) {
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) qWarning("game window not active");
    const QStringList questions{QStringLiteral("Kdo štěká"), QStringLiteral("Kdo mňouká")};
    const QStringList words{QStringLiteral("PES"), QStringLiteral("KOČKA")};
    for (int i = 0; i < 2; ++i) {
      form.questionList[i] = questions[i];
      form.answerList[i] = words[i];
    }
    form.wordCount = 2;
    hadanka::wordListPath = QStringLiteral("/lists/zvirata.txt");
    form.round.markerVisible = true;
    form.Picture1->show();
    form.pictNextWord_Click();
    QApplication::processEvents();
  }
  ~Game() { hadanka::wordListPath.clear(); }
  GameHarness h;
  Form1 form;
};

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QAccessible::setActive(true); }

  // The main window is a frame named by its title; only what is on screen is in the tree; the
  // focus is on the question just shown.
  void mainWindowTree() {
    Game g;
    const QStringList tree = Tree(&g.form);
    const QStringList expected{
        "frame \"Hadanka\"",
        "  pane \"\"",
        "    list item \"Pozice: 1/2\"",
        "  pane \"\"",
        "    list item \"Body: 0\"",
        "  pane \"\"",
        "    list item \"Čas\"",
        "  pane \"\"",
        "    list item \"Otázka: Kdo štěká, 3 písmena\" *",
        "  filler \"\"",
        "    list item \"prázdné 1\"",
        "  filler \"\"",
        "    list item \"prázdné 2\"",
        "  filler \"\"",
        "    list item \"prázdné 3\"",
        "  button \"Otevřít\"",
        "  button \"Další slovo\"",
        "  button \"Další písmeno\"",
        "  button \"Nápověda\"",
        "  pane \"Kurzor\"",
    };
    QCOMPARE(tree, expected);
  }

  // With a screen reader the game leaves to it, in every case, what it reads from the focus:
  // the cell the cursor moves to (its letter or "prázdné", and its place), the reports of Up,
  // F5, F6 and F7 (their panel takes the focus; one that has it already is said by the game).
  // What no accessible event carries the game still says.
  void withAScreenReaderOneVoiceSpeaks() {
    Game g(/*screenReader=*/true);
    QCOMPARE(Focused(&g.form), QStringLiteral("Otázka: Kdo štěká, 3 písmena"));
    QVERIFY(!g.h.said().contains(QStringLiteral("Kdo štěká. 3")));  // the focus carries it
    g.h.clearSaid();
    g.h.sounds.clear();
    const struct {
      Qt::Key key;
      const char* focused;
    } keys[] = {
        {Qt::Key_Right, "prázdné 2"},
        {Qt::Key_Left, "prázdné 1"},
        {Qt::Key_End, "prázdné 3"},
        {Qt::Key_Home, "prázdné 1"},
        {Qt::Key_F6, "Body: 0"},
        {Qt::Key_F5, "Pozice: 1/2"},
        {Qt::Key_Up, "Otázka: Kdo štěká, 3 písmena"},
    };
    for (const auto& k : keys) {
      QTest::keyClick(&g.form, k.key);
      QCOMPARE(Focused(&g.form), QString::fromUtf8(k.focused));
    }
    QTest::keyClick(&g.form, Qt::Key_F7);
    QVERIFY2(Focused(&g.form).startsWith(QStringLiteral("Čas ")), qPrintable(Focused(&g.form)));
    QCOMPARE(g.h.said(), QStringList{});
    QVERIFY(!g.h.sounds.names().contains(QStringLiteral("empty")));
    // A report whose panel has the focus already moves nothing a reader would read: the game
    // says it.
    QTest::keyClick(&g.form, Qt::Key_F7);
    QCOMPARE(g.h.said().size(), 1);
    QVERIFY(g.h.said().first().startsWith(QStringLiteral("čas ")));
    g.h.clearSaid();
    // A wrong letter: the word is said, which no accessible event carries.
    QTest::keyClick(&g.form, Qt::Key_X);
    QCOMPARE(g.h.said(), QStringList{QStringLiteral("PES")});
  }

  // At start the focus is on the greeting; at the end, on "Konec hry".
  void focusOnTheGreetingAndTheEnd() {
    GameHarness h;
    Form1 form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(Focused(&form), QStringLiteral("Otázka: Hra začíná, zvolte soubor"));
    form.EndGame();
    QCOMPARE(Focused(&form), QStringLiteral("Otázka: Konec hry, počet bodů 0"));
  }

  // With a screen reader a hint is read from the focus: the cursor goes to the cell it filled,
  // named by its new letter and its place; the game says nothing over the reader.
  void withAScreenReaderAHintIsReadFromTheFocus() {
    Game g(/*screenReader=*/true);
    g.h.clearSaid();
    QTest::keyClick(&g.form, Qt::Key_Insert);
    QCOMPARE(g.h.said(), QStringList{});
    const int cell = g.form.round.cursorPos;
    QCOMPARE(Focused(&g.form), QString(QStringLiteral("PES").at(cell)) + QStringLiteral(" ") +
                                   QString::number(cell + 1));
  }

  // With a screen reader the end of a game is read from the focus, with the score, after the
  // sound: the game says nothing of it itself.
  void withAScreenReaderTheEndIsReadFromTheFocus() {
    Game g(/*screenReader=*/true);
    g.h.clearSaid();
    g.form.EndGame();
    QCOMPARE(Focused(&g.form), QStringLiteral("Otázka: Konec hry, počet bodů 0"));
    QCOMPARE(g.h.said(), QStringList{});
    QVERIFY(g.h.sounds.names().contains(QStringLiteral("starttxt")));
  }

  // The focus follows the cursor onto the cells, with what they show; a new question takes it
  // back, named by the new question.
  void focusFollowsTheQuestionAndTheCursor() {
    Game g;
    QCOMPARE(Focused(&g.form), QStringLiteral("Otázka: Kdo štěká, 3 písmena"));
    QTest::keyClick(&g.form, Qt::Key_P);
    QCOMPARE(Focused(&g.form), QStringLiteral("prázdné 2"));
    QTest::keyClick(&g.form, Qt::Key_Left);
    QCOMPARE(Focused(&g.form), QStringLiteral("P 1"));
    // The keys are the game's wherever the focus stands.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(g.form.currentWord, QStringLiteral("KOČKA"));
    QCOMPARE(Focused(&g.form), QStringLiteral("Otázka: Kdo mňouká, 5 písmen"));
    QCOMPARE(Tree(&g.form).count(), 20 + 4);  // two more cells, hidden ones left out
  }

  // The clock's label keeps its name while its text changes every second (a screen reader is
  // told of every change of a name); F7 speaks the time on request.
  void timeLabelIsNotRenamedEverySecond() {
    auto manual = std::make_unique<hadanka::ManualClock>(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
    hadanka::ManualClock* clock = manual.get();
    auto previous = hadanka::SetClock(std::move(manual));
    {
      Game g;
      g.form.StartGameTime();
      QAccessibleInterface* time = QAccessible::queryAccessibleInterface(g.form.lbTime);
      QSet<QString> names;
      for (int s = 1; s <= 5; ++s) {
        clock->Advance(1000);
        g.form.Timer1_Timer();
        names << time->text(QAccessible::Name);
      }
      QCOMPARE(g.form.lbTime->text(), QStringLiteral("00:05"));
      QCOMPARE(names, QSet<QString>{QStringLiteral("Čas")});
      g.h.clearSaid();
      QTest::keyClick(&g.form, Qt::Key_F7);
      QCOMPARE(g.h.said(), QStringList{"čas 00:05"});
    }
    hadanka::SetClock(std::move(previous));
  }

  // Every announcement the game makes without a screen reader is heard with one, from one
  // voice: the game says it itself, or the focus moves to a control whose name carries it (and
  // every number in it: the word's length, the position, the score) and the game says nothing,
  // or it is a typed letter, which the screen reader echoes.
  void everyAnnouncementIsHeardFromOneVoice() {
    enum Voice { Itself, Focus, Echo };
    const struct {
      Qt::Key key;
      const char* alone;    // what the game says without a screen reader
      Voice voice;          // who says it with one
      const char* focused;  // the name Orca reads, for Focus
    } script[] = {
        {Qt::Key_Right, "", Focus, "prázdné 2"},
        {Qt::Key_F5, "Slovo 1 celkem 2", Focus, "Pozice: 1/2"},
        {Qt::Key_F6, "Počet bodů  0", Focus, "Body: 0"},
        {Qt::Key_F7, "čas ", Focus, "Čas "},
        {Qt::Key_F7, "čas ", Itself, ""},
        {Qt::Key_Up, "Kdo štěká,  3", Focus, "Otázka: Kdo štěká, 3 písmena"},
        {Qt::Key_Home, "", Focus, "prázdné 1"},
        {Qt::Key_P, "pé ", Echo, ""},
        {Qt::Key_X, "PES", Itself, ""},
        {Qt::Key_E, "Slovo je hotové, další slovo je Enter", Itself, ""},
        {Qt::Key_Return, "Kdo mňouká. 5", Focus, "Otázka: Kdo mňouká, 5 písmen"},
    };
    // Each step as one game heard it: what the game said, the focused control before and
    // after, and its name after (a screen reader reads a focus that moves, not a name that
    // changes on the same control).
    struct Heard {
      QStringList said;
      QObject *before, *after;
      QString name;
    };
    const auto play = [&script](bool screenReader, QStringList& first) {
      QList<Heard> heard;
      Game g(screenReader);
      first = g.h.said();
      for (const auto& step : script) {
        g.h.clearSaid();
        QObject* before = QApplication::focusWidget();
        QTest::keyClick(&g.form, step.key);
        heard.append({g.h.said(), before, QApplication::focusWidget(), Focused(&g.form)});
      }
      return heard;
    };
    QStringList firstAlone, firstRead;
    const QList<Heard> alone = play(false, firstAlone);
    const QList<Heard> read = play(true, firstRead);
    QVERIFY(firstAlone.contains(QStringLiteral("Kdo štěká. 3")));
    QCOMPARE(firstRead, QStringList{});
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (int i = 0; i < static_cast<int>(std::size(script)); ++i) {
      const auto& step = script[i];
      const QString text = QString::fromUtf8(step.alone);
      QCOMPARE(alone[i].said, text.isEmpty() ? QStringList{} : QStringList{text});
      const Heard& r = read[i];
      switch (step.voice) {
        case Itself:
          QCOMPARE(r.said, QStringList{text});
          QCOMPARE(r.after, r.before);  // nothing for the screen reader to read
          break;
        case Focus:
          QCOMPARE(r.said, QStringList{});
          QVERIFY2(r.after != r.before, qPrintable(r.name));
          QVERIFY2(r.name.startsWith(QString::fromUtf8(step.focused)), qPrintable(r.name));
          for (const auto& m : number.globalMatch(text))
            QVERIFY2(r.name.contains(m.captured()), qPrintable(r.name + " / " + text));
          break;
        case Echo:
          QCOMPARE(r.said, QStringList{});
          break;
      }
    }
  }

  // The word's length in the question's name, in the Czech plural that goes with it.
  void lettersAreCountedInCzech() {
    const struct {
      int count;
      const char* text;
    } cases[] = {{1, "1 písmeno"}, {2, "2 písmena"},  {4, "4 písmena"},
                 {5, "5 písmen"},  {12, "12 písmen"}, {21, "21 písmen"}};
    for (const auto& c : cases) QCOMPARE(hadanka::LettersText(c.count), QString::fromUtf8(c.text));
  }

  // The chooser's and the time window's OK buttons are named; their hidden helpers are not
  // in the tree.
  void dialogsNameTheirButtonsAndHideTheirHelpers() {
    GameHarness h;
    hadanka::frmFile chooser(nullptr, {});
    chooser.show();
    const QStringList fileTree = Tree(&chooser);
    QCOMPARE(fileTree.first(), QStringLiteral("dialog \"Otevřít\""));
    QVERIFY2(fileTree.contains(QStringLiteral("  button \"OK\"")), qPrintable(fileTree.join('\n')));
    for (const QString& line : fileTree) QVERIFY2(!line.contains("invisible"), qPrintable(line));
    QCOMPARE(fileTree.size(), 4);  // the dialog, its list, its button and the button's label

    hadanka::frmSet time(nullptr);
    time.show();
    const QStringList timeTree = Tree(&time);
    QCOMPARE(timeTree.first(), QStringLiteral("dialog \"Nastavení\""));
    QVERIFY2(timeTree.contains(QStringLiteral("  button \"OK\"")), qPrintable(timeTree.join('\n')));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
