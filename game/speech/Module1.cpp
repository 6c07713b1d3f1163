// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/speech/Module1.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cmath>
#include <string>

#include "game/sound/SoundPlayer.h"
#include "game/speech/EnglishVoice.h"
#include "platform/automation/Registry.h"
#include "platform/text/Text.h"

namespace hadanka {

namespace automation = platform::automation;

automation::Ref<automation::Dispatch> speechEngine;
std::unique_ptr<EnglishVoice> englishVoice;
QString wordListPath;
QString gameTimeSetting = QStringLiteral("00:00:00");
QDateTime endTime;
bool screenReaderActive = false;
bool mixMode = false;
bool englishMode = false;

namespace {
// A static inside a function is built at its first use, so start-up code in another source file
// can already set or read it.
QString& gameFolderOverride() {
  static QString folder;
  return folder;
}

// The length is passed along, so a zero character inside the text is copied and does not end it.
std::u16string toU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}
}  // namespace

void CreateSpeechEngine() {
  speechEngine.reset();
  automation::Ref<automation::Dispatch> engine;
  if (automation::CreateObject(kEngineProgId, engine).ok()) speechEngine = std::move(engine);
  // The sounds go where the engine's speech goes ([Audio] Device or MLUVIX_AUDIO_DEVICE).
  SetDefaultSoundDeviceName(GameAudioDevice);
}

void ReleaseSpeechEngine() {
  speechEngine.reset();
}

bool SpeakText(const QString& text) {
  // The Czech voice cuts off an English word as it cuts off its own speech.
  if (englishVoice) englishVoice->Stop();
  if (!speechEngine) return false;
  const automation::Variant args[] = {toU16(text)};
  return automation::callByName(*speechEngine, u"SayIt", args).ok();
}

// False also covers a missing engine, a failed call and a result that cannot be read as a truth
// value, so whoever waits for speech to begin needs a time limit, as SpeakAloud has.
bool EngineIsSpeaking() {
  if (!speechEngine) return false;
  automation::Variant result;
  if (!automation::callByName(*speechEngine, u"IsSpeaking", {}, &result).ok()) return false;
  bool speaking = false;
  return automation::toBool(result, speaking).ok() && speaking;
}

void CreateEnglishVoice() {
  englishVoice = MakeEnglishVoice();
  if (!englishVoice) return;
  // Modes 0 … n are looked at, one past the count included; the component rejects that one.
  const int n = englishVoice->ModeCount();
  for (int mode = 0; mode <= n; ++mode) {
    const auto name = englishVoice->ModeName(mode);
    // The first match wins; when no mode has this name, the voice is kept with neither call made.
    if (name && *name == QLatin1String("Mike")) {
      englishVoice->SelectMode(mode);
      englishVoice->SetVoiceParameter(80);
      break;
    }
  }
}

void ReleaseEnglishVoice() {
  englishVoice.reset();
}

void SpeakEnglish(const QString& text) {
  if (englishVoice) englishVoice->Speak(text);
}

QString GameFolder() {
  if (!gameFolderOverride().isEmpty()) return gameFolderOverride();
  // Installed, the data lives in <prefix>/share/hadanka; in the build tree, beside the program.
  const QString program = QCoreApplication::applicationDirPath();
  // cleanPath resolves the dots in the text alone: /opt/x/bin gives /opt/x/share/hadanka.
  const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/hadanka"));
  return QFileInfo(installed).isDir() ? installed : program;
}

void SetGameFolder(const QString& folder) {
  gameFolderOverride() = folder;
}

void PlaySound(const QString& name, bool wait) {
  const QString path = GameFolder() + QStringLiteral("/sound/") + name + QStringLiteral(".wav");
  PlaySoundFile(path.toStdString(), wait);
}

bool ListFileExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.isFile() && !info.isHidden();
}

bool WaitSeconds(double seconds) {
  // 0.02 s becomes 20; 40 s becomes 40,000, which does not fit, and the call ends before pending
  // events are handled.
  const auto ms = platform::text::to16(seconds * 1000);
  if (!ms) return false;
  QCoreApplication::processEvents();  // pending events are handled even by a zero wait
  if (*ms <= 0) return true;
  QDeadlineTimer deadline(*ms, Qt::PreciseTimer);
  // A nested loop that sleeps in the event dispatcher until the deadline or the next event,
  // so that the wait costs no processor time and every event (the engine's tick included)
  // is handled meanwhile.
  while (!deadline.hasExpired()) {
    QEventLoop loop;
    // The remaining time is taken anew in each round, so a loop that ends early is followed by
    // another for the rest.
    QTimer::singleShot(std::chrono::milliseconds(deadline.remainingTime()), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

QString SpacedNumber(qint64 n) {
  return QString::fromStdU16String(platform::text::spacedNumber(n));
}
QString PlainNumber(qint64 n) {
  return QString::fromStdU16String(platform::text::plainNumber(n));
}
QString Counted(qint64 n, const QString& one, const QString& few, const QString& many) {
  // Only n itself is tested, not its last digit: 0, 22 and negative numbers take many.
  return PlainNumber(n) + u' ' + (n == 1 ? one : n >= 2 && n <= 4 ? few : many);
}

QString TrimSpaces(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text.at(first) == u' ') ++first;
  while (last > first && text.at(last - 1) == u' ') --last;
  // "  a b " gives first 2 and last 5, so three characters stay; in a text of spaces only the
  // bounds meet and the result is empty.
  return text.mid(first, last - first);
}

}  // namespace hadanka
