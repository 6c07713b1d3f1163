// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/teacher/CheckCommand.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/api/EngineTools.h"
#include "game/play/SpellingHintsData.h"
#include "game/speech/Module1.h"
#include "game/teacher/Console.h"
#include "game/teacher/HintsCheck.h"
#include "game/teacher/ListCheck.h"
#include "game/wordlist/WordList.h"
#include "platform/files/OutputFile.h"
#include "platform/loop/Loop.h"
#include "platform/waveout/WaveOut.h"

namespace hadanka {
namespace {

namespace automation = platform::automation;
namespace waveout = platform::waveout;

// Silence between two spoken texts in the WAV file, so that each question and each word is a
// stretch of its own for the listener (and for a measurement).
constexpr int kGapSamples = 22050 * 6 / 10;
// The engine reports silence during its first ticks after SayIt; speech that has not begun
// after this long is not coming.
constexpr int kSpeechStartMs = 2000;
// The longest question of a list is spoken in well under this.
constexpr int kUtteranceLimitMs = 120000;

// Why path could not be written, in Czech, from the system's error number.
QString WriteFailure(const QString& path, int errorNumber) {
  const QString reason =
      errorNumber != 0 ? CzechReason(errorNumber) : QStringLiteral("zápis se nepodařil");
  return QStringLiteral("nahrávku nelze zapsat do %1: %2").arg(EscapeControls(path), reason);
}

// Why the recording could not be written there, known before the lists are spoken: a folder
// in its place, or a folder that is not there. Empty when it may be written.
QString WriteRefusal(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return WriteFailure(path, EISDIR);
  if (!info.absoluteDir().exists())
    return QStringLiteral("nahrávku nelze zapsat do %1: složka %2 neexistuje")
        .arg(EscapeControls(path), EscapeControls(info.absolutePath()));
  return {};
}

// Speaks through the sound card at the engine's own pace, waiting for each text to end.
void SpeakAloud(const QString& text) {
  SpeakText(text);
  const QDeadlineTimer start(kSpeechStartMs);
  while (!EngineIsSpeaking() && !start.hasExpired()) WaitSeconds(0.02);
  const QDeadlineTimer limit(kUtteranceLimitMs);
  while (EngineIsSpeaking() && !limit.hasExpired()) WaitSeconds(0.05);
}

// Everything spoken goes through the engine's capture device into a scratch file as fast as
// the engine renders; the texts are then laid end to end with a gap between them.
class WavRecorder {
 public:
  bool start(QString& error) {
    if (!scratch_.isValid()) {
      error = QStringLiteral("nelze vytvořit dočasnou složku");
      return false;
    }
    capture_ = scratch_.filePath(QStringLiteral("capture.wav"));
    void* raw = nullptr;
    if (!speechEngine || !speechEngine->QueryInterface(mluvix::kIID_IEngineTools, &raw).ok() ||
        !raw) {
      error = QStringLiteral("řečový modul nelze spustit");
      return false;
    }
    tools_ = automation::Ref<mluvix::IEngineTools>::adopt(static_cast<mluvix::IEngineTools*>(raw));
    tools_->SetAudioDevice("wav:" + capture_.toStdString(), true);
    return true;
  }

  bool say(const QString& text) {
    if (!SpeakText(text)) return false;
    const QDeadlineTimer limit(kUtteranceLimitMs);
    while (!tools_->IsIdle()) {
      if (limit.hasExpired() || !tools_->RunPass().ok()) return false;
      if (!tools_->IsIdle()) platform::loop::runFor(std::chrono::milliseconds(1));
    }
    ends_.push_back(capturedBytes());
    return true;
  }

  // Writes the recording; on failure error says why, in Czech.
  bool finish(const QString& path, QString& error) {
    QFile file(capture_);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly)) data = file.readAll().mid(waveout::kWaveFileHeaderBytes);
    std::vector<std::int16_t> samples;
    qint64 begin = 0;
    for (qint64 end : ends_) {
      end = std::min<qint64>(end, data.size());
      if (end <= begin) continue;
      if (!samples.empty()) samples.insert(samples.end(), kGapSamples, 0);
      for (qint64 i = begin; i + 1 < end; i += 2)
        samples.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<unsigned char>(data[i])) |
            static_cast<std::uint16_t>(static_cast<unsigned char>(data[i + 1])) << 8));
      begin = end;
    }
    std::string bytes(waveout::kWaveFileHeaderBytes + samples.size() * 2, '\0');
    const auto header = waveout::waveFileHeader({}, static_cast<std::uint32_t>(samples.size() * 2));
    std::memcpy(bytes.data(), header.data(), header.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      bytes[waveout::kWaveFileHeaderBytes + 2 * i] = static_cast<char>(v & 0xFF);
      bytes[waveout::kWaveFileHeaderBytes + 2 * i + 1] = static_cast<char>(v >> 8);
    }
    int errorNumber = 0;
    if (platform::files::writeWholeFile(path.toStdString(), bytes, nullptr, &errorNumber))
      return true;
    error = WriteFailure(path, errorNumber);
    return false;
  }

 private:
  qint64 capturedBytes() const {
    const qint64 size = QFileInfo(capture_).size();
    return size > static_cast<qint64>(waveout::kWaveFileHeaderBytes)
               ? size - static_cast<qint64>(waveout::kWaveFileHeaderBytes)
               : 0;
  }

  QTemporaryDir scratch_;
  QString capture_;
  automation::Ref<mluvix::IEngineTools> tools_;
  std::vector<qint64> ends_;  // data bytes captured when each text had been spoken
};

int Usage() {
  PrintLine(stderr,
            QStringLiteral("použití: hadanka --check [--say] [--rady] [-w SOUBOR.wav] SEZNAM..."));
  return 2;
}

}  // namespace

QStringList SpokenTextsOfEntry(const QString& question, const QString& answer) {
  return {question + QStringLiteral(". ") + PlainNumber(answer.size()), answer};
}

int RunCheckCommand(const QStringList& arguments) {
  bool say = false;
  bool hints = false;
  QString wavPath;
  QStringList lists;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--say")) {
      say = true;
    } else if (a == QLatin1String("--rady")) {
      hints = true;
    } else if (a == QLatin1String("-w")) {
      if (++i == arguments.size()) return Usage();
      wavPath = arguments[i];
    } else if (a.startsWith(u'-') && a.size() > 1) {
      return Usage();
    } else {
      lists << a;
    }
  }
  if (lists.isEmpty()) return Usage();
  std::shared_ptr<const spelling::SpellingData> hintData;
  if (hints) {
    QString error;
    if (!(hintData = ShippedSpellingData(&error))) {
      PrintLine(stderr, QStringLiteral("hadanka --check: rady nelze načíst: ") + error);
      return 2;
    }
  }

  // A recording that cannot be written is said at once, before the lists are spoken.
  if (!wavPath.isEmpty()) {
    if (const QString refusal = WriteRefusal(wavPath); !refusal.isEmpty()) {
      PrintLine(stderr, QStringLiteral("hadanka --check: ") + refusal);
      return 2;
    }
  }
  std::unique_ptr<WavRecorder> recorder;
  if (say) {
    CreateSpeechEngine();
    if (!speechEngine) {
      PrintLine(stderr,
                QStringLiteral("hadanka --check: řečový modul nelze spustit, nic se nepřečte"));
      return 2;
    }
    if (!wavPath.isEmpty()) {
      recorder = std::make_unique<WavRecorder>();
      if (QString error; !recorder->start(error)) {
        PrintLine(stderr, QStringLiteral("hadanka --check: ") + error);
        return 2;
      }
    }
  }

  int status = 0;
  for (const QString& path : lists) {
    const ListFileBytes file = ReadListFile(path);
    if (!file.ok()) {
      PrintLine(stdout, QStringLiteral("Seznam „%1“: %2")
                            .arg(EscapeControls(path), EscapeControls(file.refusal)));
      status = 1;
      continue;
    }
    const ListCheckReport report = CheckWordList(file.bytes, kMaxWordLetters);
    for (const QString& line : DescribeCheck(path, report)) PrintLine(stdout, line);
    if (hintData)
      for (const QString& line : DescribeHints(path, report, *hintData)) PrintLine(stdout, line);
    std::fflush(stdout);
    if (!report.clean()) status = 1;
    if (!say) continue;
    for (const CheckedEntry& entry : report.entries) {
      if (entry.question.isEmpty()) break;  // the game ends at an empty question
      for (const QString& text : SpokenTextsOfEntry(entry.question, entry.answer)) {
        if (recorder) {
          if (!recorder->say(text)) {
            PrintLine(stderr, QStringLiteral("hadanka --check: řečový modul nedomluvil: ") + text);
            return 2;
          }
        } else {
          SpeakAloud(text);
        }
      }
    }
  }
  if (recorder) {
    if (QString error; !recorder->finish(wavPath, error)) {
      PrintLine(stderr, QStringLiteral("hadanka --check: ") + error);
      return 2;
    }
    PrintLine(stdout, QStringLiteral("Nahrávka: ") + wavPath);
  }
  ReleaseSpeechEngine();
  return status;
}

}  // namespace hadanka
