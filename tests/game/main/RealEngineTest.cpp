// SPDX-License-Identifier: GPL-3.0-or-later
// The greeting through the real engine, created by its ProgID from the build tree and heard
// through the capture device: the WAV file holds speech of a plausible length.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "game/main/Form1.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/Module1.h"
#include "game/speech/ScreenReader.h"
#include "tests/game/support/GameTestSupport.h"

class RealEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void greetingIsHeard() {
    const QDir voices(QStringLiteral(MLUVIX_BINARY_DIR "/share/mluvix"));
    if (voices.entryList({"*.idx"}, QDir::Files).isEmpty())
      QSKIP(
          "the engine cannot speak yet: no voice files (N.idx, N.vce) in the build tree's "
          "share/mluvix/");

    QTemporaryDir dir;
    const QString wav = dir.path() + "/greeting.wav";
    qputenv("MLUVIX_AUDIO_DEVICE", QFile::encodeName("wav:" + wav));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/share"));
    // The engine's class comes from the build tree's own registry (its share/ folder): the
    // user folder above is empty, so the engine that was just built is the one created.
    hadanka::testing::SoundRecorder sounds;
    hadanka::SetScreenReaderQuery([] { return false; });
    hadanka::SetEnglishVoiceFactory([] { return std::unique_ptr<hadanka::EnglishVoice>(); });

    {
      hadanka::Form1 form;
      form.show();
      QVERIFY2(hadanka::speechEngine, "the engine is created from ozvik.app");
      // The engine works while this thread dispatches events; speech has started and ended.
      QVERIFY(QTest::qWaitFor([] { return hadanka::EngineIsSpeaking(); }, 10000));
      QVERIFY(QTest::qWaitFor([] { return !hadanka::EngineIsSpeaking(); }, 30000));
    }  // closing the window releases the engine, which closes the device

    const auto clip = hadanka::LoadSound(wav.toStdString());
    QVERIFY2(clip, "the capture file is a WAV file");
    QCOMPARE(clip->sampleRate, 22050);
    // "Hadanka Hra začíná, zvolte soubor": five words, about two to four seconds.
    QVERIFY2(clip->seconds() > 1.0 && clip->seconds() < 8.0,
             qPrintable(QString::number(clip->seconds())));
    double energy = 0;
    for (auto s : clip->samples) energy += double(s) * s;
    const double rms = std::sqrt(energy / double(clip->samples.size()));
    QVERIFY2(rms > 300, qPrintable(QStringLiteral("RMS %1: speech, not silence").arg(rms)));
  }
};

QTEST_MAIN(RealEngineTest)
#include "RealEngineTest.moc"
