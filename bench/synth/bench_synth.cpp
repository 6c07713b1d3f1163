// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesis speed: the words of a few pages of Czech prose are cut by the speech queue and
// rendered one by one by the synthesis step (numbers, transcription, pause, PSOLA), as the
// engine tick does, against a generated voice of realistic size. Reports words per second,
// the real-time factor (seconds of audio per second of CPU) and the slowest single word, which
// must stay far below the 50 ms engine tick.
//
// With VOICE (a path without .idx/.vce) the real voice is used instead of the generated one.
// Numbers are timed on their own as well: the slowest of a list of long and awkward ones.
//
// usage: bench_synth TEXT.txt [PASSES] [VOICE]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/frontend/Numbers.h"
#include "engine/queue/Pipeline.h"
#include "engine/synth/Renderer.h"
#include "engine/synth/WordDriver.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace {

using mluvix::Engine;

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A small deterministic generator, so that every run renders the same voice.
struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  double uniform() { return static_cast<double>(next() % 100000) / 100000.0; }  // 0 .. 1
};

std::uint32_t hashName(const std::u16string& s) {
  std::uint32_t h = 2166136261u;
  for (char16_t c : s) h = (h ^ c) * 16777619u;
  return h;
}

struct VoiceBuilder {
  Engine& engine;
  std::size_t units = 0;

  void add(const std::u16string& name, const std::vector<std::int16_t>& samples) {
    auto& db = engine.voice;
    const auto start = static_cast<std::int32_t>(db.SampleStore.size());
    db.SampleStore.insert(db.SampleStore.end(), samples.begin(), samples.end());
    db.UnitIndex.back() = {name, start, static_cast<std::int32_t>(samples.size())};
    db.firstByName.emplace(name, static_cast<std::int32_t>(db.UnitIndex.size() - 1));
    db.UnitIndex.push_back({});
    ++units;
  }

  // A unit of 0.2 .. 0.4 s: an unvoiced head of noise (headShare of the length, may be 0)
  // followed by a voiced part of decaying harmonics at about 110 .. 130 Hz, with a pitch mark
  // at every period of the voiced part. splitAtVoicing marks the first mark of the voiced part
  // as the split mark when something precedes it.
  void unit(const std::u16string& name, double headShare, bool voicedHead, bool withMarks) {
    Lcg rng{hashName(name)};
    const int n =
        static_cast<int>(0.2 * mluvix::kSampleRate + rng.uniform() * 0.2 * mluvix::kSampleRate);
    const int head = static_cast<int>(headShare * n);
    const double f0 = 110 + rng.uniform() * 20;
    const double period = mluvix::kSampleRate / f0;
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    std::vector<std::int16_t> marks;
    const int voicedFrom = voicedHead ? 0 : head;
    double phase = 0;
    double nextMark = voicedFrom + period * 0.5;
    for (int k = 0; k < n; ++k) {
      double v = 0;
      if (k < head && !voicedHead) {
        v = (rng.uniform() - 0.5) * 6000;
      } else {
        phase += 1.0 / period;
        const double t = phase - std::floor(phase);  // position within the period
        v = 9000 * std::exp(-4 * t) * std::sin(2 * 3.14159265358979 * 3 * t) +
            3000 * std::sin(2 * 3.14159265358979 * phase);
        if (k >= static_cast<int>(nextMark)) {
          marks.push_back(static_cast<std::int16_t>(k));
          nextMark += period;
        }
      }
      s[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lround(v));
    }
    add(name, s);
    if (!withMarks || marks.empty()) return;
    if (head > 0) {
      // The split mark: the first mark of the vowel part.
      for (auto& m : marks) {
        if (m >= head) {
          m = static_cast<std::int16_t>(-m);
          break;
        }
      }
    }
    add(u"!" + name, marks);
  }
};

// All single letters plus consonant + vowel pairs, as a Czech voice holds them.
void buildVoice(Engine& engine) {
  VoiceBuilder b{engine};
  const std::u16string vowels[] = {u"a", u"e", u"i", u"o", u"u", u"y", u"á",
                                   u"é", u"í", u"ó", u"ú", u"ů", u"ý", u"ě"};
  const std::u16string voicedConsonants[] = {u"b", u"d", u"ď", u"g", u"h", u"j", u"l", u"m",
                                             u"n", u"ň", u"r", u"ř", u"v", u"z", u"ž"};
  const std::u16string unvoicedConsonants[] = {u"c", u"č", u"f", u"k", u"p",
                                               u"s", u"š", u"t", u"ť", u"ch"};
  for (const auto& v : vowels) b.unit(v, 0, false, true);
  for (const auto& c : voicedConsonants) b.unit(c, 0, false, true);
  for (const auto& c : unvoicedConsonants) b.unit(c, 1, false, false);
  for (const std::u16string c : {u"q", u"w", u"x"}) b.unit(c, 1, false, false);
  for (const auto& c : voicedConsonants)
    for (const auto& v : vowels) b.unit(c + v, 0.25, true, true);
  for (const auto& c : unvoicedConsonants)
    for (const auto& v : vowels) b.unit(c + v, 0.25, false, true);
  std::printf("voice: %zu records, %zu samples (%.1f MB)\n", b.units,
              engine.voice.SampleStore.size(), engine.voice.SampleStore.size() * 2 / 1e6);
}

struct WordTime {
  double seconds;
  std::u16string word;
  std::int32_t samples;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_synth TEXT.txt [PASSES] [VOICE]\n", stderr);
    return 2;
  }
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bench_synth: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text = platform::text::fromUtf8(bytes);
  for (auto& c : text)
    if (c == u'\n' || c == u'\r') c = u' ';
  if (text.size() > mluvix::kQueueCapacity) text.resize(mluvix::kQueueCapacity);

  Engine engine;
  mluvix::InitRenderer(engine);
  mluvix::BuildNumeralTables(engine.frontend.numerals);
  engine.queue.Volume = 10;
  if (argc > 3) {
    const std::string base = argv[3];
    mluvix::LoadVoiceFiles(engine.voice, engine.voiceParams, base + ".idx", base + ".vce");
    std::printf("voice: %s, %zu units, %zu samples (%.1f MB)\n", base.c_str(),
                engine.voice.loaded.units, engine.voice.SampleStore.size(),
                engine.voice.SampleStore.size() * 2 / 1e6);
    if (engine.voice.loaded.units == 0) {
      std::fprintf(stderr, "bench_synth: no units in %s\n", base.c_str());
      return 1;
    }
  } else {
    buildVoice(engine);
  }

  std::vector<WordTime> times;
  double cpuTotal = 0;
  std::int64_t samplesTotal = 0;
  for (int pass = 0; pass < passes; ++pass) {
    auto& q = engine.queue;
    q.QueueText = text;
    q.ReadPos = 1;
    q.QueueWord.clear();
    while (!q.QueueText.empty() || !q.QueueWord.empty()) {
      mluvix::CutNextWord(engine);
      if (q.QueueWord.empty()) continue;
      const std::u16string word = q.QueueWord;
      const double t0 = threadCpuSeconds();
      mluvix::RenderWord(engine);
      const double dt = threadCpuSeconds() - t0;
      const std::int32_t n = mluvix::upperBound(q.PendingSamples);
      mluvix::makeEmpty(q.PendingSamples);  // the audio output takes the word
      cpuTotal += dt;
      samplesTotal += n;
      times.push_back({dt, word, n});
    }
  }

  // Numbers alone, each rendered a few times (the first time fills the window tables).
  const char* const numbers[] = {
      "0",       "7",         "15",        "99",         "101",        "1999",       "65535",
      "1000000", "123456789", "999999999", "1999999999", "2147483647", "3999999999", "77777777777"};
  WordTime slowestNumber{0, u"", 0};
  for (const char* number : numbers) {
    for (int pass = 0; pass < 3; ++pass) {
      auto& q = engine.queue;
      q.QueueText = platform::text::fromUtf8(number);
      q.ReadPos = 1;
      q.QueueWord.clear();
      mluvix::CutNextWord(engine);
      const double t0 = threadCpuSeconds();
      mluvix::RenderWord(engine);
      const double dt = threadCpuSeconds() - t0;
      if (dt > slowestNumber.seconds)
        slowestNumber = {dt, platform::text::fromUtf8(number),
                         mluvix::upperBound(q.PendingSamples)};
      mluvix::makeEmpty(q.PendingSamples);
    }
  }

  if (times.empty() || cpuTotal <= 0) {
    std::fputs("bench_synth: no words rendered\n", stderr);
    return 1;
  }
  std::vector<double> sorted;
  for (const auto& t : times) sorted.push_back(t.seconds);
  std::sort(sorted.begin(), sorted.end());
  const auto slowest = std::max_element(times.begin(), times.end(),
                                        [](auto& a, auto& b) { return a.seconds < b.seconds; });
  const double audio = static_cast<double>(samplesTotal) / mluvix::kSampleRate;
  const std::size_t words = times.size();
  std::printf("words: %zu (%d passes), audio %.1f s, CPU %.3f s\n", words, passes, audio, cpuTotal);
  std::printf("words per second: %.0f\n", static_cast<double>(words) / cpuTotal);
  std::printf("real-time factor: %.0f (seconds of audio per second of CPU)\n", audio / cpuTotal);
  std::printf("per word: median %.3f ms, 99th percentile %.3f ms\n",
              sorted[sorted.size() / 2] * 1e3, sorted[sorted.size() * 99 / 100] * 1e3);
  std::printf("slowest word: %.3f ms (\"%s\", %.2f s of audio; the engine tick is 50 ms)\n",
              slowest->seconds * 1e3, platform::text::toUtf8(slowest->word).c_str(),
              static_cast<double>(slowest->samples) / mluvix::kSampleRate);
  std::printf("slowest number: %.3f ms (\"%s\", %.2f s of audio)\n", slowestNumber.seconds * 1e3,
              platform::text::toUtf8(slowestNumber.word).c_str(),
              static_cast<double>(slowestNumber.samples) / mluvix::kSampleRate);
  return 0;
}
