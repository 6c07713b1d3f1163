// SPDX-License-Identifier: GPL-3.0-or-later
// A short game through the real engine, created by its ProgID from the build tree, over a real
// word list, heard through the capture device and watched through the engine's trace: one
// word typed right, one wrong, a hint, and the word read back letter by letter. Every text the
// game hands to the engine is in the trace, in order, and each letter of the read-out is
// heard to its end before the next one is handed over.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/CharName.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/Module1.h"
#include "game/speech/ScreenReader.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"
#include "tests/game/support/GameTestSupport.h"

using hadanka::Form1;
using hadanka::testing::Heard;
using hadanka::testing::OpenList;

namespace {

struct TraceLine {
  QString event, details;
};

QList<TraceLine> ReadTrace(const QString& path) {
  QFile f(path);
  QList<TraceLine> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QList<QByteArray> fields = raw.split('\t');
    if (fields.size() < 3) continue;
    out.push_back({QString::fromUtf8(fields[1]),
                   QString::fromUtf8(raw.mid(fields[0].size() + fields[1].size() + 2))});
  }
  return out;
}

// The text of a `call SayIt("...") -> ok` line, unescaped; nullopt for any other line.
std::optional<QString> SaidText(const TraceLine& line) {
  static const QString head = QStringLiteral("SayIt(\""), tail = QStringLiteral("\") -> ok");
  if (line.event != QLatin1String("call") || !line.details.startsWith(head) ||
      !line.details.endsWith(tail))
    return std::nullopt;
  const QString body =
      line.details.mid(head.size(), line.details.size() - head.size() - tail.size());
  QString text;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (body[i] == u'\\' && i + 1 < body.size()) ++i;
    text += body[i];
  }
  return text;
}

void Type(Form1& form, QChar c, QStringList& expected, bool nameSpoken = true) {
  const int pos = form.cursorPos;
  form.Form_KeyPress(*platform::text::cp1250Code(c.unicode()));
  if (nameSpoken) expected << hadanka::CharName(QString(form.cellLetters[pos]));
  Heard();
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void shortGame() {
    const QDir voices(QStringLiteral(MLUVIX_BINARY_DIR "/share/mluvix"));
    if (voices.entryList({"*.idx"}, QDir::Files).isEmpty())
      QSKIP(
          "the engine cannot speak: no voice files (N.idx, N.vce) in the build tree's "
          "share/mluvix/");

    QTemporaryDir dir;
    const QString wav = dir.path() + "/game.wav", trace = dir.path() + "/trace.txt";
    qputenv("MLUVIX_AUDIO_DEVICE", QFile::encodeName("wav:" + wav));
    qputenv("MLUVIX_TRACE", QFile::encodeName(trace));
    // The engine's class comes from the build tree's own registry: the user folder is empty.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/share"));
    hadanka::testing::SoundRecorder sounds;  // the game's own sounds stay out of the capture
    hadanka::SetGameFolder(QStringLiteral(MLUVIX_BINARY_DIR "/bin"));  // where its sounds are
    hadanka::SetScreenReaderQuery([] { return false; });
    hadanka::SetEnglishVoiceFactory([] { return std::unique_ptr<hadanka::EnglishVoice>(); });

    QStringList expected{"Hadanka Hra začíná, zvolte soubor"};
    QStringList readOut;
    {
      Form1 form;
      form.show();
      QVERIFY2(hadanka::speechEngine, "the engine is created from ozvik.app");
      QVERIFY(Heard());

      // "Které zvíře mňouká;kočka", "Které zvíře štěká;pes", "Kdo dává mléko;kráva", …
      OpenList(form, QStringLiteral(MLUVIX_SOURCE_DIR "/wordlists/zvířata.txt"));
      QCOMPARE(form.currentWord, QStringLiteral("KOČKA"));
      expected << "Které zvíře mňouká. 5";
      QVERIFY(Heard());
      for (QChar c : QStringLiteral("kock")) Type(form, c, expected);
      Type(form, u'a', expected, false);
      expected << "KOČKA, zisk bodů  5";
      QCOMPARE(form.score, 5);

      form.Form_KeyDown(hadanka::vk::Return, 0);
      expected << "Které zvíře štěká. 3";
      QVERIFY(Heard());
      Type(form, u'p', expected);
      Type(form, u'a', expected, false);  // wrong: the word is shown and spoken
      expected << "PES";
      QVERIFY(form.wordDone);
      QCOMPARE(form.score, 5);

      form.Form_KeyDown(hadanka::vk::Return, 0);
      expected << "Kdo dává mléko. 5";
      QVERIFY(Heard());
      form.Form_KeyDown(hadanka::vk::Insert, 0);
      const int k = form.cursorPos;
      expected << hadanka::SpacedNumber(k + 1) + " . " +
                      hadanka::CharName(QString(form.cellLetters[k]));
      QVERIFY(Heard());
      QCOMPARE(sounds.names().count("shake"), 8);

      // All but the last empty cell typed, then the word read back.
      const QString plain = QStringLiteral("krava");
      for (;;) {
        int empty = 0, first = -1;
        for (int i = 0; i < form.wordLength; ++i)
          if (form.CellText(i).isEmpty()) {
            ++empty;
            if (first < 0) first = i;
          }
        if (empty <= 1) break;
        form.picCell_Click(first);
        Type(form, plain[first], expected);
      }
      for (int i = 0; i < form.wordLength; ++i)
        if (!form.CellText(i).isEmpty()) readOut << hadanka::CharName(form.CellText(i).trimmed());
      QCOMPARE(readOut.size(), 4);
      form.Form_KeyDown(hadanka::vk::Down, 0);
      expected << readOut;
      QVERIFY(Heard());
    }  // closing the window releases the engine, which closes the trace and the device

    const QList<TraceLine> lines = ReadTrace(trace);
    QStringList said;
    QList<int> sayAt;
    for (int i = 0; i < lines.size(); ++i)
      if (const auto text = SaidText(lines[i])) {
        said << *text;
        sayAt << i;
      }
    QCOMPARE(said, expected);

    // Each letter of the read-out was started on the device and heard to its end (Speaking
    // cleared) before the next letter was handed over.
    const int firstLetter = static_cast<int>(said.size() - readOut.size());
    for (int n = firstLetter; n < said.size(); ++n) {
      const int from = sayAt[n], to = n + 1 < sayAt.size() ? sayAt[n + 1] : int(lines.size());
      int opened = -1, cleared = -1;
      for (int i = from + 1; i < to; ++i) {
        if (lines[i].event == QLatin1String("open") && opened < 0) opened = i;
        if (lines[i].event == QLatin1String("speaking-cleared") && cleared < 0) cleared = i;
      }
      QVERIFY2(opened > 0 && cleared > opened,
               qPrintable(QStringLiteral("letter %1 (%2) not heard whole").arg(n).arg(said[n])));
    }

    const auto clip = hadanka::LoadSound(wav.toStdString());
    QVERIFY2(clip, "the capture file is a WAV file");
    double energy = 0;
    for (auto s : clip->samples) energy += double(s) * s;
    QVERIFY(std::sqrt(energy / double(std::max<size_t>(1, clip->samples.size()))) > 300);
  }
};

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
