// SPDX-License-Identifier: GPL-3.0-or-later
// The word-list chooser: what it lists from which folders, what it speaks, and the path it
// leaves for every way of closing it; and the chooser shown by the game window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::frmFile;
using hadanka::testing::GameHarness;

namespace {

// A folder of files made by the test.
class Folder {
 public:
  explicit Folder(const QStringList& files, const QStringList& subfolders = {}) {
    for (const QString& name : files) {
      QFile f(dir_.filePath(name));
      if (f.open(QIODevice::WriteOnly)) f.write("otázka;slovo\n");
    }
    for (const QString& name : subfolders) QDir(dir_.path()).mkdir(name);
  }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A chooser over folders, shown and active, with what it said on opening kept apart.
struct Chooser {
  Chooser(GameHarness& h, const QStringList& folders) : window(nullptr, folders) {
    hadanka::CreateSpeechEngine();
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("chooser not active");
    QApplication::processEvents();
    opening = h.said();
    h.clearSaid();
  }
  QStringList entries() const {
    QStringList out;
    for (int i = 0; i < window.List1->count(); ++i) out << window.List1->item(i)->text();
    return out;
  }
  frmFile window;
  QStringList opening;
};

}  // namespace

class frmFileTest : public QObject {
  Q_OBJECT

 private slots:
  // 'Zvirata.txt' and 'barvy.TXT' list as 'barvy' and 'zvirata'; choosing 'zvirata' gives the
  // path of the file as it is named. Other files, hidden ones and folders are not listed.
  void listsAndChoosesByRealName() {
    GameHarness h;
    Folder game({"Zvirata.txt", "barvy.TXT", "poznamky.doc", ".skryty.txt", "txt"}, {"slozka.txt"});
    Chooser c(h, {game.path()});
    QCOMPARE(c.window.windowTitle(), QStringLiteral("Otevřít"));
    QCOMPARE(c.entries(), (QStringList{"barvy", "zvirata"}));
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QCOMPARE(c.window.Text1->text(), QStringLiteral("zvirata"));
    QCOMPARE(h.said(), (QStringList{"barvy", "zvirata"}));
    QTest::keyClick(c.window.List1, Qt::Key_Return);
    QCOMPARE(c.window.result(), int(QDialog::Accepted));
    QVERIFY(!c.window.isVisible());
    QCOMPARE(hadanka::wordListPath, game.file("Zvirata.txt"));
    QVERIFY(hadanka::ListFileExists(hadanka::wordListPath));
  }

  // F2 checks the chosen list and says what it found; before a choice it says how to make one.
  void f2ChecksTheChosenList() {
    GameHarness h;
    Folder game({"dobry.txt"});
    {
      QFile bad(game.file("spatny.txt"));
      QVERIFY(bad.open(QIODevice::WriteOnly));
      bad.write("Barva sněhu;bílá\nbez středníku\nBarva trávy;zelená\n");
    }
    Chooser c(h, {game.path()});
    QTest::keyClick(c.window.List1, Qt::Key_F2);
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::keyClick(c.window.List1, Qt::Key_F2);
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::keyClick(c.window.List1, Qt::Key_F2);
    QCOMPARE(h.said(),
             (QStringList{"Nejdřív vyberte seznam šipkou dolů", "dobry",
                          "Seznam je v pořádku, 1 slovo", "spatny",
                          "Seznam má 2 problémy. řádek 2: chybí středník mezi otázkou a slovem, "
                          "hra tady přestane seznam číst"}));
    QVERIFY(c.window.isVisible());  // the check does not close the chooser
  }

  // The game's lists come first, then the user's own, each folder sorted without regard to
  // case; two files whose names differ only in case are two entries, each opening its own.
  void gameFolderThenOwnFolder() {
    GameHarness h;
    Folder game({"skola.txt", "Barvy.txt"});
    Folder own({"auta.txt", "barvy.txt", "Barvy.TXT"});
    Chooser c(h, {game.path(), own.path()});
    QCOMPARE(c.entries(), (QStringList{"barvy", "skola", "auta", "barvy", "barvy"}));
    const QStringList paths = c.window.listedPaths();
    QCOMPARE(paths.mid(0, 3),
             (QStringList{game.file("Barvy.txt"), game.file("skola.txt"), own.file("auta.txt")}));
    QCOMPARE(QSet<QString>(paths.begin() + 3, paths.end()),
             (QSet<QString>{own.file("barvy.txt"), own.file("Barvy.TXT")}));
    for (int i = 0; i < 5; ++i) QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::mouseClick(c.window.Picture1, Qt::LeftButton);
    QCOMPARE(hadanka::wordListPath, paths[4]);
  }

  // Every way of closing without a choice leaves the path empty, Escape even after moving
  // through the list.
  void closingWithoutAChoice_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("how");
    QTest::newRow("no lists, Enter") << QStringList{} << 0 << "enter";
    QTest::newRow("no lists, OK") << QStringList{} << 0 << "ok";
    QTest::newRow("nothing chosen, Enter") << QStringList{"a.txt"} << 0 << "enter";
    QTest::newRow("Escape after moving") << QStringList{"a.txt", "b.txt"} << 2 << "escape";
    QTest::newRow("closed by the window") << QStringList{"a.txt"} << 1 << "close";
  }
  void closingWithoutAChoice() {
    QFETCH(QStringList, files);
    QFETCH(int, downs);
    QFETCH(QString, how);
    GameHarness h;
    Folder game(files);
    hadanka::wordListPath = QStringLiteral("/an/earlier/choice.txt");
    Chooser c(h, {game.path()});
    QVERIFY(hadanka::wordListPath.isEmpty());  // emptied when the window is made
    for (int i = 0; i < downs; ++i) QTest::keyClick(c.window.List1, Qt::Key_Down);
    if (how == "enter") QTest::keyClick(c.window.List1, Qt::Key_Return);
    if (how == "ok") QTest::mouseClick(c.window.Picture1, Qt::LeftButton);
    if (how == "escape") QTest::keyClick(c.window.List1, Qt::Key_Escape);
    if (how == "close") c.window.close();
    QVERIFY(!c.window.isVisible());
    QVERIFY(hadanka::wordListPath.isEmpty());
    if (how == "escape") QCOMPARE(c.window.Text1->text(), QStringLiteral("b"));
  }

  // Opening speaks the caption, then the caption with the (empty) selection as the list takes
  // the focus; Tab to OK speaks "OK". With a screen reader running none of it is spoken.
  void spokenFeedback_data() {
    QTest::addColumn<bool>("screenReader");
    QTest::newRow("no screen reader") << false;
    QTest::newRow("screen reader") << true;
  }
  void spokenFeedback() {
    QFETCH(bool, screenReader);
    GameHarness h(screenReader);
    hadanka::screenReaderActive = screenReader;
    Folder game({"barvy.txt", "ovoce.txt"});
    Chooser c(h, {game.path()});
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    QTest::keyClick(c.window.List1, Qt::Key_Up);
    QTest::keyClick(c.window.List1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.window.Picture1);
    QTest::keyClick(c.window.Picture1, Qt::Key_Backtab);
    const QStringList said = h.said();
    hadanka::screenReaderActive = false;
    if (screenReader) {
      QVERIFY(c.opening.isEmpty());
      QVERIFY(said.isEmpty());
    } else {
      QCOMPARE(c.opening, (QStringList{"Otevřít", "Otevřít: "}));
      QCOMPARE(said, (QStringList{"barvy", "ovoce", "barvy", "OK", "Otevřít: barvy"}));
    }
  }

  // Keys that used to answer with silence: the list's ends bump, an empty chooser and a
  // closing without a choice say so.
  void keysAtTheEndsAndWithoutAChoice_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("keys");  // D Down, U Up, E Enter, X Escape
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    const QStringList bump{"starttxt"}, none;
    QTest::newRow("Down past the last list")
        << QStringList{"a.txt", "b.txt"} << "DDD" << QStringList{"a", "b"} << bump;
    QTest::newRow("Up on the first list")
        << QStringList{"a.txt", "b.txt"} << "DU" << QStringList{"a"} << bump;
    QTest::newRow("Down in an empty chooser") << QStringList{} << "D" << QStringList{} << bump;
    QTest::newRow("Escape") << QStringList{"a.txt"} << "DX"
                            << QStringList{"a", "Soubor nebyl vybrán"} << none;
    QTest::newRow("Enter with nothing chosen")
        << QStringList{"a.txt"} << "E" << QStringList{"Soubor nebyl vybrán"} << none;
  }
  void keysAtTheEndsAndWithoutAChoice() {
    QFETCH(QStringList, files);
    QFETCH(QString, keys);
    GameHarness h;
    Folder game(files);
    Chooser c(h, {game.path()});
    if (files.isEmpty())
      QCOMPARE(c.opening.last(), QStringLiteral("Otevřít: není tu žádný seznam slov"));
    h.sounds.clear();
    for (QChar k : keys)
      QTest::keyClick(c.window.List1, k == u'D'   ? Qt::Key_Down
                                      : k == u'U' ? Qt::Key_Up
                                      : k == u'E' ? Qt::Key_Return
                                                  : Qt::Key_Escape);
    QTEST(h.said(), "said");
    QTEST(h.sounds.names(), "sounds");
  }

  // Every key answers, in the list and on the OK button. Lists a, b, c, d; the first chosen.
  void keySweep_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onOk");  // the focus moved to OK by Tab first
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sounds");
    const QStringList nothing{"nothing"}, bump{"starttxt"}, none;
    QTest::newRow("Down") << int(Qt::Key_Down) << false << QStringList{"b"} << none;
    QTest::newRow("End") << int(Qt::Key_End) << false << QStringList{"d"} << none;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false << QStringList{"d"} << none;
    QTest::newRow("Home at the top") << int(Qt::Key_Home) << false << none << bump;
    QTest::newRow("Page Up at the top") << int(Qt::Key_PageUp) << false << none << bump;
    QTest::newRow("a letter") << int(Qt::Key_C) << false << QStringList{"c"} << none;
    QTest::newRow("a letter of no list") << int(Qt::Key_X) << false << none << nothing;
    QTest::newRow("F1") << int(Qt::Key_F1) << false << QStringList{frmFile::kHelp} << none;
    for (auto [name, key] : {std::pair{"Left", Qt::Key_Left},
                             {"Right", Qt::Key_Right},
                             {"space", Qt::Key_Space},
                             {"Backspace", Qt::Key_Backspace},
                             {"Delete", Qt::Key_Delete},
                             {"Insert", Qt::Key_Insert},
                             {"F5", Qt::Key_F5},
                             {"F12", Qt::Key_F12},
                             {"Menu", Qt::Key_Menu}})
      QTest::newRow(name) << int(key) << false << none << nothing;
    QTest::newRow("Down on OK") << int(Qt::Key_Down) << true << QStringList{"Otevřít: a", "b"}
                                << none;
    QTest::newRow("a letter on OK")
        << int(Qt::Key_D) << true << QStringList{"Otevřít: a", "d"} << none;
  }
  void keySweep() {
    QFETCH(int, key);
    QFETCH(bool, onOk);
    GameHarness h;
    Folder game({"a.txt", "b.txt", "c.txt", "d.txt"});
    Chooser c(h, {game.path()});
    QTest::keyClick(c.window.List1, Qt::Key_Down);
    if (onOk) QTest::keyClick(c.window.List1, Qt::Key_Tab);
    QVERIFY(onOk == c.window.Picture1->hasFocus());
    h.clearSaid();
    h.sounds.clear();
    QWidget* target = onOk ? static_cast<QWidget*>(c.window.Picture1) : c.window.List1;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
    QTEST(h.said(), "said");
    QTEST(h.sounds.names(), "sounds");
    QVERIFY(c.window.isVisible());
  }

  // In Czech alphabetical order: "č" after "c", "ch" after "h", "š" after "s".
  void czechOrder() {
    GameHarness h;
    Folder game({"zvířata.txt", "časovka.txt", "škola.txt", "chata.txt", "hrad.txt", "cesta.txt",
                 "sova.txt", "Barvy.txt"});
    Chooser c(h, {game.path()});
    QCOMPARE(c.entries(), (QStringList{"barvy", "cesta", "časovka", "hrad", "chata", "sova",
                                       "škola", "zvířata"}));
  }

  // Twelve names are in view at once, in the list's large letters.
  void showsTwelveNames() {
    GameHarness h;
    QStringList files;
    for (int i = 0; i < 14; ++i) files << QStringLiteral("seznam%1.txt").arg(i, 2, 10, QChar(u'0'));
    Folder game(files);
    Chooser c(h, {game.path()});
    QListWidget* list = c.window.List1;
    QVERIFY(list->visualItemRect(list->item(11)).bottom() <= list->viewport()->height());
    QCOMPARE(list->font().pointSizeF(), 18.0);
  }

  void doubleClickChooses() {
    GameHarness h;
    Folder game({"barvy.txt", "ovoce.txt"});
    Chooser c(h, {game.path()});
    QListWidget* list = c.window.List1;
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!c.window.isVisible());
    QCOMPARE(hadanka::wordListPath, game.file("ovoce.txt"));
  }

  // The game window shows the chooser modally over the game's folder and the user's own
  // folder; a list chosen with Down and Enter is opened and played.
  void gameOpensTheChosenList() {
    GameHarness h;
    Folder game({"zvirata.txt"});
    hadanka::SetGameFolder(game.path());
    hadanka::Form1 form;
    form.show();
    QStringList shown;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<frmFile*>(QApplication::activeModalWidget());
      if (!chooser) return;
      for (int i = 0; i < chooser->List1->count(); ++i) shown << chooser->List1->item(i)->text();
      QTest::keyClick(chooser->List1, Qt::Key_Down);
      QTest::keyClick(chooser->List1, Qt::Key_Return);
    });
    QTest::keyClick(&form, Qt::Key_F10);
    QCOMPARE(shown, QStringList{"zvirata"});
    QCOMPARE(hadanka::wordListPath, game.file("zvirata.txt"));
    QCOMPARE(form.wordCount, 1);
    QCOMPARE(form.currentWord, QStringLiteral("SLOVO"));
    hadanka::wordListPath.clear();
  }
};

QTEST_MAIN(frmFileTest)
#include "frmFileTest.moc"
