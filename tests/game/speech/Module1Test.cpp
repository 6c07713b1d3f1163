// SPDX-License-Identifier: GPL-3.0-or-later
// The speech and sound client: texts and calls reaching the recording engine, the English
// voice's set-up, file tests, waiting, the two number formats and the letter names.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <ctime>

#include "game/speech/CharName.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/Module1.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"

using namespace hadanka;
using hadanka::testing::GameHarness;
using hadanka::testing::PlayedSound;
using hadanka::testing::recordingEngineLog;
using hadanka::testing::StandInEnglishVoice;

class Module1Test : public QObject {
  Q_OBJECT

 private slots:
  void speakTextHandsEveryTextToSayIt() {
    GameHarness h;
    CreateSpeechEngine();
    QVERIFY(speechEngine);
    SpeakText(QStringLiteral("Dobrý den"));
    SpeakText(QString());  // an empty text too: it silences the engine
    QCOMPARE(h.said(), (QStringList{"Dobrý den", ""}));
    // Released here although the harness's destructor does it too, so that the count of living
    // engines can be checked while the log is still at hand.
    ReleaseSpeechEngine();
    QCOMPARE(recordingEngineLog().alive, 0);
  }

  void engineIsSpeakingFollowsTheEngine() {
    GameHarness h;
    CreateSpeechEngine();
    // The engine will say twice that it is speaking, then that it is not. Three questions must
    // reach it as three calls, so an answer kept from an earlier call would fail here.
    recordingEngineLog().speakingAnswers = 2;
    QVERIFY(EngineIsSpeaking());
    QVERIFY(EngineIsSpeaking());
    QVERIFY(!EngineIsSpeaking());
    QCOMPARE(recordingEngineLog().isSpeakingCalls, 3);
  }

  void withoutEngineNothingIsSaid() {
    // The harness registers a library that does not exist, so creating the engine leaves the
    // pointer null and the calls below must cope with that.
    GameHarness h(false, /*withEngine=*/false);
    CreateSpeechEngine();
    QVERIFY(!speechEngine);
    SpeakText(QStringLiteral("nikdo"));
    QVERIFY(!EngineIsSpeaking());
    QVERIFY(h.said().isEmpty());
  }

  void englishVoiceSetUp_data() {
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<int>("selected");  // -1: none
    // The mode numbers whose names are asked for, in order. The search stops at the first match:
    // with Mike at 1 of three modes, mode 2 is not asked about.
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("Mike among others")
        << QStringList{"Adam", "Mike", "Zac"} << 1 << QList<int>{0, 1};
    QTest::newRow("Mike last") << QStringList{"Adam", "Mike"} << 1 << QList<int>{0, 1};
    // Two modes are numbered 0 and 1; the missing name at 2 is what ends the search, so 2 belongs
    // in the list.
    QTest::newRow("no Mike: every mode and one past")
        << QStringList{"Adam", "Zac"} << -1 << QList<int>{0, 1, 2};
    QTest::newRow("names compare exactly")
        << QStringList{"mike", "Mike "} << -1 << QList<int>{0, 1, 2};
    QTest::newRow("no modes") << QStringList{} << -1 << QList<int>{0};
  }
  void englishVoiceSetUp() {
    QFETCH(QStringList, modes);
    QFETCH(int, selected);
    QFETCH(QList<int>, asked);
    auto log = std::make_shared<StandInEnglishVoice::Log>();
    SetEnglishVoiceFactory([&] { return std::make_unique<StandInEnglishVoice>(modes, log); });
    CreateEnglishVoice();
    // Reset before the first check, because a failed check leaves the slot at once and the factory
    // holds references to its local variables.
    SetEnglishVoiceFactory({});
    QVERIFY(englishVoice);
    QCOMPARE(QList<int>(log->asked.begin(), log->asked.end()), asked);
    QCOMPARE(log->selected.value_or(-1), selected);
    // The parameter is set only once a mode has been selected; without Mike the voice keeps its
    // own setting but still speaks, as the apple below shows.
    QCOMPARE(log->parameter.has_value(), selected >= 0);
    if (selected >= 0) QCOMPARE(*log->parameter, 80);
    SpeakEnglish(QStringLiteral("apple"));
    QCOMPARE(log->spoken, QStringList{"apple"});
    ReleaseEnglishVoice();
  }

  void missingEnglishVoiceIsSilent() {
    // A factory may return a null pointer, which stands for a voice that is not available.
    SetEnglishVoiceFactory([] { return std::unique_ptr<EnglishVoice>(); });
    CreateEnglishVoice();
    SetEnglishVoiceFactory({});
    QVERIFY(!englishVoice);
    SpeakEnglish(QStringLiteral("apple"));  // nothing, and no failure
  }

  void espeakHasMike() {
    auto voice = MakeEspeakVoice();
    if (!voice) QSKIP("built without libespeak-ng, or it cannot start here");
    int mike = -1;
    for (int i = 0; i < voice->ModeCount(); ++i)
      if (voice->ModeName(i) == QStringLiteral("Mike")) mike = i;
    QVERIFY2(mike >= 0, "espeak-ng lists a variant named Mike");
    // One past the last mode must have no name, since the search for Mike relies on that to end.
    QVERIFY(!voice->ModeName(voice->ModeCount()));
    QVERIFY(voice->SelectMode(mike));
    voice->SetVoiceParameter(80);
    voice->Speak(QStringLiteral("apple"));  // silent: the tests' sound device is "null"
  }

  void playSoundNamesTheFileAndWaits() {
    GameHarness h;
    PlaySound(QStringLiteral("open"), true);
    PlaySound(QStringLiteral("starttxt"), false);
    // The fallback keeps the caller's wait flag, so the record shows the default sound with true.
    PlaySound(QStringLiteral("nosuchsound"), true);  // missing: the default chime instead
    QCOMPARE(h.sounds.played(),
             (std::vector<PlayedSound>{{"open", true}, {"starttxt", false}, {"default", true}}));
  }

  void listFileExists() {
    QTemporaryDir dir;
    const QString base = dir.path();
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The hidden file and the folder below do exist on disk, yet both must count as
    // absent.
    QFile(base + "/zvirata.txt").open(QIODevice::WriteOnly);
    QFile(base + "/.skryty.txt").open(QIODevice::WriteOnly);
    QDir(base).mkdir("slozka.txt");
    QVERIFY(!ListFileExists(QString()));
    QVERIFY(ListFileExists(base + "/zvirata.txt"));
    QVERIFY(!ListFileExists(base + "/barvy.txt"));
    QVERIFY(!ListFileExists(base + "/.skryty.txt"));
    QVERIFY(!ListFileExists(base + "/slozka.txt"));
  }

  void waitSecondsKeepsHandlingEvents() {
    bool fired = false;
    // Fires only if events are handled during the wait; a plain sleep of 0.2 s would leave the
    // flag false.
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    // Processor time, not time of day: it hardly grows while the process sleeps, which tells
    // sleeping from polling.
    const std::clock_t cpu = std::clock();
    QVERIFY(WaitSeconds(0.2));
    QVERIFY(fired);
    QVERIFY(elapsed.elapsed() >= 200);
    // Asleep between events, not polling: far less processor time than the wait itself.
    QVERIFY2(double(std::clock() - cpu) / CLOCKS_PER_SEC < 0.1, "the wait spun the processor");
  }

  void waitSecondsRange_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("ok");
    QTest::newRow("40 s is over 32767 ms") << 40.0 << false;
    // 32.768 s is 32768 ms, one more than a signed 16-bit number holds, and is refused with false.
    // Zero and negative times are accepted and return true at once.
    QTest::newRow("32768 ms") << 32.768 << false;
    QTest::newRow("32767.5 ms rounds to even 32768") << 32.7675 << false;
    QTest::newRow("zero") << 0.0 << true;
    QTest::newRow("negative") << -0.5 << true;
  }
  void waitSecondsRange() {
    QFETCH(double, seconds);
    QFETCH(bool, ok);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(WaitSeconds(seconds), ok);
    QVERIFY(elapsed.elapsed() < 1000);  // a refused or empty wait does not wait
  }

  // The spaced form keeps a place for the sign: 12 becomes a space and 12, while -3 puts its minus
  // there and gets no space.
  void numberFormats_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("spaced");
    QTest::addColumn<QString>("plain");
    QTest::newRow("zero") << qint64(0) << " 0"
                          << "0";
    QTest::newRow("twelve") << qint64(12) << " 12"
                            << "12";
    QTest::newRow("negative") << qint64(-3) << "-3"
                              << "-3";
  }
  void numberFormats() {
    QFETCH(qint64, n);
    QFETCH(QString, spaced);
    QFETCH(QString, plain);
    QCOMPARE(SpacedNumber(n), spaced);
    QCOMPARE(PlainNumber(n), plain);
  }

  void charName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("B") << "B"
                       << "bé ";
    QTest::newRow("b") << "b"
                       << "bé";
    QTest::newRow("Ř") << "Ř"
                       << "eř ";
    QTest::newRow("ř") << "ř"
                       << "eř";
    QTest::newRow("empty") << ""
                           << "";
    // Only the first character counts: Wolf gives the name of the capital W, with the trailing
    // space that sets it apart from the small one.
    QTest::newRow("first of several") << "Wolf"
                                      << "dvojvé ";
    QTest::newRow("space") << " "
                           << "Mezera";
    QTest::newRow("no-break space") << "\u00A0"
                                    << "mezera";
    QTest::newRow("right quote, leading space") << "\u2019"
                                                << " apostrof";
    QTest::newRow("Ę has no trailing space") << "Ę"
                                             << "e s ocáskem";
    QTest::newRow("euro") << "€"
                          << "euro";
    // A character outside code page 1250 gets the name of the question mark.
    QTest::newRow("not in the code page") << "ж"
                                          << "otazník";
  }
  void charName() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    BuildCharacterNames();
    QCOMPARE(CharName(text), name);
  }

  // The capitals whose names end in one space, and only they.
  void charNameTrailingSpaces() {
    // BuildCharacterNames is not called here; charName, declared earlier and so run first, has
    // already called it.
    QList<int> codes;
    for (int c = 0; c < 256; ++c) {
      const std::string byte(1, static_cast<char>(c));
      const QString ch = QString::fromStdU16String(platform::text::fromCp1250(byte));
      const QString name = CharName(ch);
      // Code 0 is left out of the comparison, whatever its name ends in.
      if (c != 0 && name.endsWith(u' ')) codes << c;
    }
    QList<int> expected;
    for (int c = 65; c <= 90; ++c) expected << c;
    expected << 138 << 141 << 142 << 143 << 165 << 170 << 175 << 188;
    // The range holds 31 codes and four are skipped, among them 202, the Ę whose name has no
    // trailing space in the rows above. That leaves 27, and 26 + 8 + 27 makes the 61 checked
    // below.
    for (int c = 192; c <= 222; ++c)
      if (c != 202 && c != 208 && c != 215 && c != 219) expected << c;
    QCOMPARE(codes.size(), 61);
    QCOMPARE(codes, expected);
  }
};

QTEST_MAIN(Module1Test)
#include "Module1Test.moc"
