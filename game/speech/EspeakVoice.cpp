// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/api/EngineTools.h"
#include "game/sound/SoundPlayer.h"
#include "game/speech/EnglishVoice.h"
#include "game/speech/Module1.h"
#include "platform/waveout/WaveOut.h"

#if HADANKA_WITH_ESPEAK
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#endif

namespace hadanka {

std::string GameAudioDevice() {
  void* raw = nullptr;
  if (speechEngine && speechEngine->QueryInterface(mluvix::kIID_IEngineTools, &raw).ok() && raw) {
    const auto tools = platform::automation::Ref<mluvix::IEngineTools>::adopt(
        static_cast<mluvix::IEngineTools*>(raw));
    if (std::string name = tools->AudioDevice(); !name.empty()) return name;
  }
  std::string name = platform::waveout::deviceNameFromEnvironment();
  return name.empty() ? std::string("default") : name;
}

#if HADANKA_WITH_ESPEAK
namespace {

// espeak-ng's volume (100 its normal) that puts the game's English voice (Mike at 80 words a
// minute) at the active speech level of the Czech voices: on the voice benchmark's English text
// it measures -20.6 dBFS (Male -20.7, Female -20.2); at 100 it was -19.5.
constexpr int kVolume = 88;

// An English word lasts a second or two; anything longer than a minute is cut there.
constexpr std::size_t kMaxSeconds = 60;

int sampleRate = 0;  // of espeak-ng once it runs, 0 before

EnglishSamplesObserver& observer() {
  static EnglishSamplesObserver o;
  return o;
}

// espeak-ng's synchronous retrieval: the samples come to this callback during espeak_Synth,
// on the calling thread, in pieces; user_data is the vector they go to.
int Collect(short* wav, int count, espeak_EVENT* events) {
  static_assert(std::is_same_v<short, std::int16_t>);
  auto* out = events ? static_cast<std::vector<std::int16_t>*>(events->user_data) : nullptr;
  if (!out || !wav || count <= 0) return 0;
  const std::size_t room = kMaxSeconds * static_cast<std::size_t>(sampleRate) - out->size();
  out->insert(out->end(), wav, wav + std::min(room, static_cast<std::size_t>(count)));
  return out->size() >= kMaxSeconds * static_cast<std::size_t>(sampleRate) ? 1 : 0;
}

// espeak-ng's own words for a failure, with the file it concerns when it names one.
QString StatusText(espeak_ng_STATUS status, espeak_ng_ERROR_CONTEXT context) {
  char* text = nullptr;
  std::size_t size = 0;
  if (FILE* f = open_memstream(&text, &size)) {
    espeak_ng_PrintStatusCodeMessage(status, f, context);
    std::fclose(f);
  }
  QString out = QString::fromLocal8Bit(text, static_cast<qsizetype>(size)).trimmed();
  std::free(text);
  if (out.endsWith(u'.')) out.chop(1);
  return out.isEmpty() ? QStringLiteral("espeak-ng error %1").arg(status) : out;
}

// Why the voice is silent, said once in the game's log.
void Report(const QString& why) {
  qWarning("hadanka: anglický hlas (espeak-ng) %s; anglická slova nebudou vyslovena",
           qUtf8Printable(why));
}

// espeak-ng renders a text into samples on the game's thread (a word takes a few
// milliseconds); they are then played as one clip through the wave-out layer, on the device
// the Czech engine opens, so that the capture device records the English words in play order
// with the Czech, the silent device paces them, and a stop cuts them off within a 0.1 s buffer.
// The device is opened at espeak-ng's own rate, which is the engine's 22,050 Hz: nothing is
// resampled, and the capture file keeps one format.
class EspeakVoice final : public EnglishVoice {
 public:
  static std::unique_ptr<EnglishVoice> Create() {
    if (const QString why = Start(); !why.isEmpty()) {
      Report(QStringLiteral("nelze spustit: ") + why);
      return nullptr;
    }
    if (espeak_SetVoiceByName("en") != EE_OK) {
      Report(QStringLiteral("nemá anglický hlas „en“"));
      return nullptr;
    }
    auto voice = std::unique_ptr<EspeakVoice>(new EspeakVoice);
    espeak_VOICE wanted{};
    wanted.languages = const_cast<char*>("variant");
    for (const espeak_VOICE** v = espeak_ListVoices(&wanted); v && *v; ++v)
      voice->variants_.push_back(*v);
    return voice;
  }

  ~EspeakVoice() override { player_->stop(); }

  int ModeCount() override { return static_cast<int>(variants_.size()); }

  std::optional<QString> ModeName(int mode) override {
    if (mode < 0 || mode >= ModeCount() || !variants_[mode]->name) return std::nullopt;
    return QString::fromUtf8(variants_[mode]->name);
  }

  bool SelectMode(int mode) override {
    if (mode < 0 || mode >= ModeCount() || !variants_[mode]->identifier) return false;
    // A variant's identifier is "!v/<file>"; "en+<file>" is English with that variant.
    QByteArray file(variants_[mode]->identifier);
    if (const auto slash = file.lastIndexOf('/'); slash >= 0) file = file.mid(slash + 1);
    return espeak_SetVoiceByName(("en+" + file).constData()) == EE_OK;
  }

  // The parameter is the speaking rate in words per minute; 80 is espeak-ng's slowest rate,
  // so that a pupil hears each English word slowly and clearly.
  void SetVoiceParameter(int value) override { espeak_SetParameter(espeakRATE, value, 0); }

  void Speak(const QString& text) override {
    player_->stop();
    SoundClip clip;
    clip.source = "english";
    clip.sampleRate = sampleRate;
    espeak_SetParameter(espeakVOLUME, kVolume, 0);
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, &clip.samples);
    if (observer()) observer()(clip.samples);
    player_->play(clip, false);
  }

  void Stop() override { player_->stop(); }

 private:
  EspeakVoice() = default;

  // espeak-ng starts once a process and stays: it cannot start a second time after
  // espeak_Terminate (the second terminate never returns), so a voice made again later (a
  // second game window, tests) reuses it. A start that failed is tried again next time.
  // Returns why it cannot start, or "".
  static QString Start() {
    if (sampleRate > 0) return {};
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK)
      status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    const QString why = status == ENS_OK ? QString() : StatusText(status, context);
    espeak_ng_ClearErrorContext(&context);
    if (!why.isEmpty()) return why;
    espeak_SetSynthCallback(Collect);
    sampleRate = espeak_ng_GetSampleRate();
    return {};
  }

  std::vector<const espeak_VOICE*> variants_;
  bool deviceFailureSaid_ = false;
  std::unique_ptr<SoundDevice> player_ = MakeWaveOutSoundDevice(
      {GameAudioDevice, [this](const std::string& device, const std::string& error) {
         if (std::exchange(deviceFailureSaid_, true)) return;
         Report(QStringLiteral("nemůže hrát na zvukové zařízení „%1“: %2")
                    .arg(QString::fromStdString(device), QString::fromStdString(error)));
       }});
};

}  // namespace

std::unique_ptr<EnglishVoice> MakeEspeakVoice() {
  return EspeakVoice::Create();
}

int EspeakSampleRate() {
  return sampleRate;
}

EnglishSamplesObserver SetEnglishSamplesObserver(EnglishSamplesObserver o) {
  std::swap(observer(), o);
  return o;
}
#else
std::unique_ptr<EnglishVoice> MakeEspeakVoice() {
  return nullptr;
}
int EspeakSampleRate() {
  return 0;
}
EnglishSamplesObserver SetEnglishSamplesObserver(EnglishSamplesObserver o) {
  return o;
}
#endif

namespace {
EnglishVoiceFactory& factory() {
  static EnglishVoiceFactory f;
  return f;
}
}  // namespace

EnglishVoiceFactory SetEnglishVoiceFactory(EnglishVoiceFactory f) {
  std::swap(factory(), f);
  return f;
}

std::unique_ptr<EnglishVoice> MakeEnglishVoice() {
  return factory() ? factory()() : MakeEspeakVoice();
}

}  // namespace hadanka
