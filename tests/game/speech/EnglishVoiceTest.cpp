// SPDX-License-Identifier: GPL-3.0-or-later
// The English voice through the game's own sound path: an "*english" game in the real window,
// with the real engine and espeak-ng, recorded by the capture device. Each English word's
// samples are in the file where the game says it, between the Czech before and after it; a key
// during an English word cuts it off. A voice that cannot start or cannot open its device says
// so in one line.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "game/main/Form1.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/Module1.h"
#include "game/speech/ScreenReader.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::Heard;
using hadanka::testing::OpenList;

namespace {

// One 0.1 s device buffer of the wave-out players.
constexpr std::size_t kBuffer = 2205;

std::vector<std::int16_t> Captured(const QString& wav) {
  const auto clip = hadanka::LoadSound(wav.toStdString());
  return clip ? clip->samples : std::vector<std::int16_t>{};
}

// Where the samples `word` begin in `all` at or after `from`, and how many of them follow there
// unchanged; the search key is the word's first buffers that hold sound (its leading silence
// would be found anywhere).
struct Found {
  std::size_t at = std::string::npos;
  std::size_t length = 0;
};
Found Find(const std::vector<std::int16_t>& all, const std::vector<std::int16_t>& word,
           std::size_t from, std::size_t keyBuffers = 3) {
  std::size_t lead = 0;
  while (lead < word.size() && word[lead] == 0) ++lead;
  lead -= lead % kBuffer;
  const std::size_t keyEnd = std::min(word.size(), lead + keyBuffers * kBuffer);
  if (from >= all.size() || keyEnd <= lead) return {};
  const auto it = std::search(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(),
                              word.begin() + static_cast<std::ptrdiff_t>(lead),
                              word.begin() + static_cast<std::ptrdiff_t>(keyEnd));
  if (it == all.end()) return {};
  const std::size_t keyAt = static_cast<std::size_t>(it - all.begin());
  if (keyAt < lead || !std::equal(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(lead),
                                  all.begin() + static_cast<std::ptrdiff_t>(keyAt - lead)))
    return {};
  Found f{keyAt - lead, 0};
  while (f.length < word.size() && f.at + f.length < all.size() &&
         all[f.at + f.length] == word[f.length])
    ++f.length;
  return f;
}

bool SpeechIn(const std::vector<std::int16_t>& all, std::size_t from, std::size_t to) {
  to = std::min(to, all.size());
  for (std::size_t i = from; i < to; ++i)
    if (std::abs(all[i]) > 1000) return true;
  return false;
}

// Each letter's name is heard before the next key; the last letter finishes the word, whose
// English speech has begun when this returns.
void TypeWord(Form1& form, const QString& letters) {
  for (qsizetype i = 0; i < letters.size(); ++i) {
    form.Form_KeyPress(*platform::text::cp1250Code(letters[i].unicode()));
    if (i + 1 < letters.size()) Heard();
  }
}

}  // namespace

class EnglishVoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { hadanka::SetEnglishVoiceFactory({}); }

  // First: espeak-ng starts once a process, and a start that failed is tried again later.
  void voiceThatCannotStartIsSaidOnce() {
    QTemporaryDir empty;
    qputenv("ESPEAK_DATA_PATH", QFile::encodeName(empty.path()));
    QTest::failOnWarning(QRegularExpression("."));
#if HADANKA_WITH_ESPEAK
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^hadanka: anglický hlas \\(espeak-ng\\) nelze "
                                            "spustit: .+; anglická slova nebudou vyslovena$"));
#endif
    hadanka::CreateEnglishVoice();
    qunsetenv("ESPEAK_DATA_PATH");
    QVERIFY(!hadanka::englishVoice);
    hadanka::SpeakEnglish(QStringLiteral("dog"));  // nothing, and the game goes on
  }

  void englishWordsAreHeardWhereTheGameSaysThem() {
    const QDir voices(QStringLiteral(MLUVIX_BINARY_DIR "/share/mluvix"));
    if (voices.entryList({"*.idx"}, QDir::Files).isEmpty())
      QSKIP("the engine cannot speak: no voice files in the build tree's share/mluvix/");
    QTemporaryDir dir;
    const QString wav = dir.path() + "/game.wav", list = dir.path() + "/anglicky.txt";
    {
      QFile f(list);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("*english\nPes anglicky;dog\nSlon anglicky;elephant\n");
    }
    qputenv("MLUVIX_AUDIO_DEVICE", QFile::encodeName("wav:" + wav));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/share"));
    hadanka::testing::SoundRecorder sounds;  // the game's own sounds stay out of the capture
    hadanka::SetGameFolder(QStringLiteral(MLUVIX_BINARY_DIR "/bin"));
    hadanka::SetScreenReaderQuery([] { return false; });
    std::vector<std::vector<std::int16_t>> spoken;  // what the English voice played
    hadanka::SetEnglishSamplesObserver([&](const auto& samples) { spoken.push_back(samples); });

    std::vector<std::int16_t> dog, elephant;
    Found dogFound, elephantFound;
    std::size_t elephantEnd = 0;
    {
      Form1 form;
      form.show();
      QVERIFY(hadanka::speechEngine);
      if (!hadanka::englishVoice) QSKIP("no English voice: the game was built without espeak-ng");
      QCOMPARE(hadanka::EspeakSampleRate(), 22050);  // the device opens at the engine's rate
      QVERIFY(Heard());
      OpenList(form, list);
      QVERIFY(Heard());
      TypeWord(form, QStringLiteral("dog"));
      QVERIFY(form.wordDone);
      QCOMPARE(spoken.size(), 1u);
      dog = spoken[0];
      QVERIFY(dog.size() > 4 * kBuffer);
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     dogFound = Find(Captured(wav), dog, 0);
                     return dogFound.length == dog.size();
                   },
                   10000),
               "the whole English word is in the capture");

      form.Form_KeyDown(hadanka::vk::Return, 0);  // the next question, in Czech
      QVERIFY(Heard());
      TypeWord(form, QStringLiteral("elephant"));
      QCOMPARE(spoken.size(), 2u);
      elephant = spoken[1];
      // A key that speaks, 0.3 s into the English word (which lasts a second), cuts it off.
      // (The capture file shows a stream's sound once the stream has ended, so the test
      // cannot watch the word begin in it.)
      QTest::qWait(300);
      form.Form_KeyDown(hadanka::vk::Up, 0);
      QVERIFY(Heard());
      const auto all = Captured(wav);
      elephantFound = Find(all, elephant, dogFound.at + dog.size(), 2);
      elephantEnd = elephantFound.at + elephantFound.length;
    }
    hadanka::SetEnglishSamplesObserver({});
    const auto all = Captured(wav);
    QVERIFY(elephantFound.at != std::string::npos);
    // The Czech question and letters come before the first English word, the next question
    // between the two, the question of Up after the second.
    QVERIFY(SpeechIn(all, 0, dogFound.at));
    QVERIFY(SpeechIn(all, dogFound.at + dog.size(), elephantFound.at));
    QVERIFY(SpeechIn(all, elephantEnd, all.size()));
    // The cut one: its buffers up to the key, not all of them.
    QVERIFY2(
        elephantFound.length < elephant.size() && elephantFound.length >= 2 * kBuffer,
        qPrintable(
            QStringLiteral("%1 of %2 samples").arg(elephantFound.length).arg(elephant.size())));
    // Nothing of the English word after the cut.
    QCOMPARE(Find(all, elephant, elephantEnd, 2).at, std::string::npos);
  }

  // The English voice opens the device the engine opens; a device it cannot open is said once.
  void deviceFailureIsSaidOnce() {
    hadanka::testing::GameHarness h(false, /*withEngine=*/false);
    hadanka::SetEnglishVoiceFactory({});     // the real one, not the harness's none
    qputenv("MLUVIX_AUDIO_DEVICE", "wav:");  // a capture device without a file: cannot open
    hadanka::CreateEnglishVoice();
    if (!hadanka::englishVoice) QSKIP("no English voice: the game was built without espeak-ng");
    QCOMPARE(QString::fromStdString(hadanka::GameAudioDevice()), QStringLiteral("wav:"));
    QTest::failOnWarning(QRegularExpression("."));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression("^hadanka: anglický hlas \\(espeak-ng\\) nemůže hrát na zvukové "
                           "zařízení „wav:“: .+; anglická slova nebudou vyslovena$"));
    hadanka::SpeakEnglish(QStringLiteral("dog"));
    hadanka::SpeakEnglish(QStringLiteral("cat"));
    hadanka::ReleaseEnglishVoice();
    qunsetenv("MLUVIX_AUDIO_DEVICE");
  }
};

QTEST_MAIN(EnglishVoiceTest)
#include "EnglishVoiceTest.moc"
