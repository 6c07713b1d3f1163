// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <vector>

#include "game/speech/EnglishVoice.h"

#if HADANKA_WITH_ESPEAK
#include <espeak-ng/speak_lib.h>
#endif

namespace hadanka {

#if HADANKA_WITH_ESPEAK
namespace {

// Where the English voice is heard: its own audio output, unless the sound device of the
// system is the silent one or a capture file (tests, machines without sound), where it must
// stay quiet too. Then the samples are made and thrown away.
bool SilentOutput() {
  const QByteArray device = qgetenv("MLUVIX_AUDIO_DEVICE");
  return device == "null" || device.startsWith("wav:");
}

int DiscardSamples(short*, int, espeak_EVENT*) {
  return 0;
}

class EspeakVoice final : public EnglishVoice {
 public:
  static std::unique_ptr<EnglishVoice> Create() {
    const bool silent = SilentOutput();
    if (espeak_Initialize(silent ? AUDIO_OUTPUT_RETRIEVAL : AUDIO_OUTPUT_PLAYBACK, 0, nullptr,
                          espeakINITIALIZE_DONT_EXIT) <= 0)
      return nullptr;
    if (silent) espeak_SetSynthCallback(DiscardSamples);
    if (espeak_SetVoiceByName("en") != EE_OK) {
      espeak_Terminate();
      return nullptr;
    }
    auto voice = std::unique_ptr<EspeakVoice>(new EspeakVoice);
    espeak_VOICE wanted{};
    wanted.languages = const_cast<char*>("variant");
    for (const espeak_VOICE** v = espeak_ListVoices(&wanted); v && *v; ++v)
      voice->variants_.push_back(*v);
    return voice;
  }

  ~EspeakVoice() override {
    espeak_Cancel();
    espeak_Terminate();
  }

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
    espeak_Cancel();
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, nullptr);
  }

 private:
  EspeakVoice() = default;
  std::vector<const espeak_VOICE*> variants_;
};

}  // namespace

std::unique_ptr<EnglishVoice> MakeEspeakVoice() {
  return EspeakVoice::Create();
}
#else
std::unique_ptr<EnglishVoice> MakeEspeakVoice() {
  return nullptr;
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
