// SPDX-License-Identifier: GPL-3.0-or-later
// The C++ half of the voice-quality benchmark (quality.py measures the sound).
//
//   voice_quality render VOICE TEXT OUT.wav OUT.lab [--flow]
//     Speaks every line of TEXT (UTF-8) with the voice at the engine's default volume, word by
//     word as the engine does, into a 22,050 Hz WAV, and writes one line per unit to OUT.lab:
//     "start end name word line" (seconds; word and line count from 0). With --flow, as the
//     engine's flowing mode speaks: the words of a phrase joined, the pitch across the phrase.
//   voice_quality marks VOICE RECORDINGS
//     Compares the pitch marks stored in the voice, and those the epoch detector finds in the
//     same recordings, with the marks Festival synthesised them with (X.pm): key value lines.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/frontend/Transcribe.h"
#include "engine/queue/Phrase.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"
#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/Festival.h"
#include "tools/voicebuild/Inventory.h"
#include "tools/voicebuild/UnitBuilder.h"
#include "tools/voicebuild/VoiceFile.h"

namespace {

namespace fs = std::filesystem;
using namespace mluvix;
using namespace mluvix::voice;

struct Word {
  std::u16string text;
  std::int16_t punctClass = 0;  // 1 full stop, 2 question, 3 comma: the pause that follows
};

// Words of a line, cut at blanks, with the class of the punctuation after each.
std::vector<Word> wordsOf(std::u16string_view line) {
  std::vector<Word> out;
  Word w;
  auto flush = [&](std::int16_t cls) {
    if (!w.text.empty()) out.push_back({w.text, cls});
    w = {};
  };
  for (char16_t c : line) {
    if (c == u' ' || c == u'\t')
      flush(0);
    else if (c == u'.' || c == u':' || c == u'!' || c == u';')
      flush(1);
    else if (c == u'?')
      flush(2);
    else if (c == u',')
      flush(3);
    else if (c != u'"' && c != u'(' && c != u')' && c != u'-' && c != u'„' && c != u'“')
      w.text += c;
  }
  flush(1);
  return out;
}

std::vector<std::u16string> tokensOf(const std::u16string& units) {
  std::vector<std::u16string> out;
  std::size_t from = 0;
  while (from < units.size()) {
    const std::size_t sp = std::min(units.find(u' ', from), units.size());
    if (sp > from) out.push_back(units.substr(from, sp - from));
    from = sp + 1;
  }
  return out;
}

const char16_t* pauseFor(std::int16_t cls) {
  return cls == 1 || cls == 2 ? u" -,70,0" : cls == 3 ? u" -,40,0" : u"";
}

// An engine with the voice, at the engine's default volume.
void loadEngine(Engine& engine, const fs::path& voice) {
  InitRenderer(engine);
  engine.queue.Volume = 10;
  LoadVoiceFiles(engine.voice, engine.voiceParams, IndexPath(voice), SamplePath(voice));
}

// The flowing mode: each word is transcribed in its place in the phrase (the words up to the
// next punctuation) and rendered onto the tail held back from the word before. A unit's start
// is the length of the word buffer before it, as in the prefix rendering of render().
void renderFlowingLine(Engine& engine, const std::vector<Word>& words, std::vector<double>& all,
                       std::ostream& labels, int& wordIndex, int lineIndex) {
  std::vector<std::int64_t> starts;
  engine.renderer.beforeUnit = [&starts](Engine& e) {
    starts.push_back(upperBound(e.renderer.WordBuffer));
  };
  std::int32_t before = 0;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::int32_t after = 0;
    for (std::size_t v = w + 1; v < words.size() && words[v - 1].punctClass == 0; ++v)
      after += LettersOf(words[v].text);
    const std::int32_t letters = LettersOf(words[w].text);
    const WordPlace place = PlaceInPhrase(before, letters, after, words[w].punctClass);
    before = place.closesPhrase ? 0 : before + letters;
    const std::u16string units = TranscribeWord(engine, words[w].text, words[w].punctClass, place) +
                                 pauseFor(words[w].punctClass);
    starts.clear();
    const SampleSeq done = RenderFlowingUnitString(engine, units, !place.closesPhrase);
    const double at = static_cast<double>(all.size());  // where the word buffer began
    starts.push_back(upperBound(done) + upperBound(engine.renderer.HeldTail));
    const std::vector<std::u16string> tokens = tokensOf(units);
    for (std::size_t k = 0; k < tokens.size() && k + 1 < starts.size(); ++k) {
      const std::u16string name = tokens[k].substr(0, tokens[k].find(u','));
      labels << (at + starts[k]) / kSampleRate << " " << (at + starts[k + 1]) / kSampleRate << " "
             << platform::text::toUtf8(name) << " " << wordIndex << " " << lineIndex << "\n";
    }
    for (int k = 0; k < upperBound(done); ++k) all.push_back(done[k] / 32768.0);
    ++wordIndex;
  }
  engine.renderer.beforeUnit = nullptr;
}

int render(const fs::path& voice, const fs::path& text, const fs::path& wav, const fs::path& lab,
           bool flowing) {
  Engine engine;
  loadEngine(engine, voice);
  std::ifstream in(text);
  std::ofstream labels(lab);
  std::vector<double> all;
  std::string line;
  int wordIndex = 0;
  int lineIndex = 0;
  for (; std::getline(in, line); ++lineIndex) {
    if (flowing) {
      renderFlowingLine(engine, wordsOf(platform::text::fromUtf8(line)), all, labels, wordIndex,
                        lineIndex);
      continue;
    }
    for (const Word& w : wordsOf(platform::text::fromUtf8(line))) {
      const std::u16string units =
          TranscribeWord(engine, w.text, w.punctClass) + pauseFor(w.punctClass);
      // Unit boundaries: the length of the word rendered with its first k units. Each prefix
      // starts from the same renderer state as the whole word.
      const RendererState saved = engine.renderer;
      std::u16string prefix;
      std::vector<int> bounds{0};
      const std::vector<std::u16string> tokens = tokensOf(units);
      for (const std::u16string& t : tokens) {
        prefix += (prefix.empty() ? u"" : u" ") + t;
        engine.renderer = saved;
        bounds.push_back(upperBound(RenderUnitString(engine, prefix)));
      }
      engine.renderer = saved;
      const SampleSeq s = RenderUnitString(engine, units);
      const double at = static_cast<double>(all.size());
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::u16string name = tokens[k].substr(0, tokens[k].find(u','));
        labels << (at + bounds[k]) / kSampleRate << " " << (at + bounds[k + 1]) / kSampleRate << " "
               << platform::text::toUtf8(name) << " " << wordIndex << " " << lineIndex << "\n";
      }
      for (int k = 0; k < upperBound(s); ++k) all.push_back(s[k] / 32768.0);
      ++wordIndex;
    }
  }
  writeWav(wav, all, kSampleRate);
  return 0;
}

// Marks of one recording inside its vowel (from 30 ms after the vowel starts to 30 ms before
// the unit ends), as positions in the unit at 22,050 Hz.
struct MarkFigures {
  double within = 0, compared = 0;      // marks within 0.5 ms of Festival's
  double jitterSum = 0, periodSum = 0;  // |T(k) - T(k-1)| and T(k) over vowel periods
  double periods = 0;
  void add(const std::vector<int>& marks, const std::vector<int>& festival, int from, int to,
           bool flat) {
    std::vector<int> inside;
    for (int m : marks) {
      if (m >= from && m < to) inside.push_back(m);
    }
    const int tolerance = static_cast<int>(std::lround(0.0005 * kVoiceRate));
    for (int m : inside) {
      bool near = false;
      for (int f : festival) near = near || std::abs(f - m) <= tolerance;
      within += near;
      ++compared;
    }
    if (!flat) return;
    for (std::size_t k = 2; k < inside.size(); ++k) {
      const int t1 = inside[k] - inside[k - 1], t0 = inside[k - 1] - inside[k - 2];
      jitterSum += std::abs(t1 - t0);
      periodSum += t1;
      ++periods;
    }
  }
  double share() const { return compared > 0 ? 100.0 * within / compared : 0; }
  double jitter() const { return periodSum > 0 ? 100.0 * jitterSum / periodSum : 0; }
};

int marks(const fs::path& voice, const fs::path& dir) {
  const BuiltVoice built = ReadVoice(voice);
  std::map<std::u16string, const BuiltUnit*> byName;
  for (const BuiltUnit& u : built.units) byName[u.name] = &u;
  MarkFigures stored, detected;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".wav") continue;
    const fs::path base = e.path().parent_path() / e.path().stem();
    const Labels labels = ReadLabels(base.string() + ".lab");
    const InventoryUnit* inv = FindInventoryUnit(labels.name);
    if (!inv || !labels.begin || (inv->kind != UnitKind::Vowel && inv->kind != UnitKind::Pair))
      continue;
    const auto unit = byName.find(labels.name);
    if (unit == byName.end()) continue;
    const int begin = static_cast<int>(std::lround(*labels.begin * kVoiceRate));
    std::vector<int> festival;
    for (double t : ReadMarkTimes(base.string() + ".pm")) {
      festival.push_back(static_cast<int>(std::lround(t * kVoiceRate)) - begin);
    }
    const int edge = static_cast<int>(0.03 * kVoiceRate);
    const int n = static_cast<int>(unit->second->samples.size());
    const int vowel =
        labels.split ? static_cast<int>(std::lround(*labels.split * kVoiceRate)) - begin : 0;
    const bool flat = inv->kind == UnitKind::Vowel;
    std::vector<int> kept;
    for (std::int16_t m : unit->second->marks) kept.push_back(std::abs(m));
    stored.add(kept, festival, vowel + edge, n - edge, flat);
    const AnalysedUnit found =
        AnalyseUnit(readRecording(e.path()), labels, inv->kind, inv->voicedOnset);
    detected.add(found.marks, festival, vowel + edge, n - edge, flat);
  }
  std::printf("stored_within_0.5ms %.1f\nstored_jitter %.2f\n", stored.share(), stored.jitter());
  std::printf("detector_within_0.5ms %.1f\ndetector_jitter %.2f\nmarks_compared %.0f\n",
              detected.share(), detected.jitter(), stored.compared);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if ((a.size() == 5 || (a.size() == 6 && a[5] == "--flow")) && a[0] == "render")
      return render(a[1], a[2], a[3], a[4], a.size() == 6);
    if (a.size() == 3 && a[0] == "marks") return marks(a[1], a[2]);
  } catch (const std::exception& e) {
    std::cerr << "voice_quality: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: voice_quality render VOICE TEXT OUT.wav OUT.lab [--flow]\n"
               "       voice_quality marks VOICE RECORDINGS\n";
  return 2;
}
