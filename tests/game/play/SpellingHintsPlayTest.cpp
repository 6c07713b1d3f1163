// A played game in the window (offscreen) with spelling hints: a list with "*rady" opened from
// its file, the hints' data read from the game's folder as the program reads it, the pupil's
// keys typed. A wrong y gets the hint sound, the rule and one more try; a second wrong letter
// ends the word as described; the same list without "*rady" plays exactly as before.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "game/main/Form1.h"
#include "game/play/Clock.h"
#include "game/speech/CharName.h"
#include "game/speech/Module1.h"
#include "game/teacher/ResultsLog.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::GameHarness;

namespace {

const QDateTime kOpened(QDate(2024, 9, 2), QTime(8, 0, 0));

// A window over a standing clock, the game's folder the build's (with "rady/"), a list file
// of the test's own chosen and opened.
class HintsGame {
 public:
  explicit HintsGame(const QByteArray& list) {
    hadanka::SetGameFolder(QStringLiteral(MLUVIX_BINARY_DIR "/bin"));
    previousClock_ = hadanka::SetClock(std::make_unique<hadanka::ManualClock>(kOpened));
    const QString path = dir_.filePath(QStringLiteral("seznam.txt"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(list);
    f.close();
    previousChooser_ = hadanka::SetListChooser([path](QWidget*) { hadanka::wordListPath = path; });
    previousMessenger_ = hadanka::SetListMessenger([](QWidget*, const QString&) {});
    form.show();
    form.pictOpen_Click();
    h.clearSaid();
    h.sounds.clear();
  }
  ~HintsGame() {
    hadanka::SetListMessenger(std::move(previousMessenger_));
    hadanka::SetListChooser(std::move(previousChooser_));
    hadanka::SetClock(std::move(previousClock_));
    hadanka::SetGameFolder(QString());
    hadanka::wordListPath.clear();
    hadanka::mixMode = hadanka::englishMode = false;
  }
  void Type(const QString& text) {
    for (QChar c : text) form.Form_KeyPress(*::platform::text::cp1250Code(c.unicode()));
  }
  QString Cells() const { return hadanka::testing::CellsShown(form); }

  GameHarness h;
  Form1 form;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<hadanka::Clock> previousClock_;
  hadanka::ListChooser previousChooser_;
  hadanka::ListMessenger previousMessenger_;
};

// The records of the results log the window's games wrote (the test registry's data folder).
std::vector<hadanka::WordResult> Records(Form1& form) {
  form.results.Drain();
  QFile f(hadanka::DefaultResultsLogPath());
  return f.open(QIODevice::ReadOnly) ? hadanka::ReadResultsLog(f.readAll())
                                     : std::vector<hadanka::WordResult>{};
}

QString Name(const char* letter) {
  return hadanka::CharName(QString::fromUtf8(letter));
}

}  // namespace

class SpellingHintsPlayTest : public QObject {
  Q_OBJECT

 private slots:
  void aWrongYGetsTheRuleAndASecondTry() {
    HintsGame g("*rady\nČím píšeme do sešitu;tužka\nKam si píšeme úkoly;sešit\n");
    g.form.pictNextWord_Click();  // the second word
    g.h.clearSaid();
    g.h.sounds.clear();
    g.Type(QStringLiteral("seš"));
    g.Type(QStringLiteral("y"));
    QCOMPARE(g.h.sounds.names(), QStringList{QStringLiteral("shake")});
    QCOMPARE(g.h.said(), (QStringList{Name("S"), Name("E"), Name("Š"),
                                      QStringLiteral("Po měkké souhlásce eš se píše měkké i")}));
    QCOMPARE(g.Cells(), QStringLiteral("SEŠ__"));  // nothing revealed, the word goes on
    QCOMPARE(int(g.form.cursorPos), 3);
    QVERIFY(!g.form.wordDone);
    g.h.clearSaid();
    g.h.sounds.clear();
    g.Type(QStringLiteral("it"));
    QCOMPARE(g.Cells(), QStringLiteral("SEŠIT"));
    QCOMPARE(g.h.said(), (QStringList{Name("I"), QStringLiteral("SEŠIT, zisk bodů  2")}));
    QCOMPARE(g.h.sounds.names(), QStringList{QStringLiteral("success")});
    QCOMPARE(g.form.score, 2);
    // The word's record: the rule spoken, the second try right, not at the first try.
    const auto records = Records(g.form);
    QVERIFY(!records.empty());
    QCOMPARE(records.back().answer, QStringLiteral("SEŠIT"));
    QCOMPARE(records.back().rule, QStringLiteral("mekka-souhlaska"));
    QCOMPARE(records.back().secondTryRight, std::optional<bool>(true));
    QCOMPARE(records.back().result, hadanka::outcome::kWithHints);
  }

  void aSecondWrongLetterEndsTheWordAsDescribed() {
    HintsGame g("*rady\nKam si píšeme úkoly;sešit\n");
    g.Type(QStringLiteral("sešy"));
    g.h.clearSaid();
    g.h.sounds.clear();
    g.Type(QStringLiteral("y"));
    QCOMPARE(g.h.sounds.names(), QStringList{QStringLiteral("fail")});
    QCOMPARE(g.h.said(), QStringList{QStringLiteral("SEŠIT")});
    QCOMPARE(g.Cells(), QStringLiteral("SEŠIT"));
    QVERIFY(g.form.wordDone);
    QCOMPARE(g.form.score, 0);
    const auto records = Records(g.form);
    QVERIFY(!records.empty());
    QCOMPARE(records.back().rule, QStringLiteral("mekka-souhlaska"));
    QCOMPARE(records.back().secondTryRight, std::optional<bool>(false));
    QCOMPARE(records.back().result, hadanka::outcome::kWrong);
  }

  // The same keys on the same list without "*rady": what is said and played is what the game
  // says and plays today, the first wrong letter ending the word.
  void withoutTheOptionTheGamePlaysAsToday() {
    HintsGame g("Kam si píšeme úkoly;sešit\n");
    g.Type(QStringLiteral("sešy"));
    QCOMPARE(g.h.sounds.names(), QStringList{QStringLiteral("fail")});
    QCOMPARE(g.h.said(), (QStringList{Name("S"), Name("E"), Name("Š"), QStringLiteral("SEŠIT")}));
    QCOMPARE(g.Cells(), QStringLiteral("SEŠIT"));
    QVERIFY(g.form.wordDone);
    const auto records = Records(g.form);
    QVERIFY(!records.empty());
    QVERIFY(records.back().rule.isEmpty());
    QVERIFY(!records.back().secondTryRight);
  }
};

QTEST_MAIN(SpellingHintsPlayTest)
#include "SpellingHintsPlayTest.moc"
