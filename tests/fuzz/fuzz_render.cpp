// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary unit strings to the renderer against a voice built here, with odd pitch-mark
// lists among its units. The first bytes of the input set Tempo, Pitch, Volume and the pitch
// shift targets, the rest is the unit string (UTF-8). The renderer must neither fault nor build
// a sequence past its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace {

using mluvix::Engine;

void addUnit(Engine& e, const std::u16string& name, const std::vector<std::int16_t>& samples) {
  auto& db = e.voice;
  const auto start = static_cast<std::int32_t>(db.SampleStore.size());
  db.SampleStore.insert(db.SampleStore.end(), samples.begin(), samples.end());
  db.UnitIndex.back() = {name, start, static_cast<std::int32_t>(samples.size())};
  db.firstByName.emplace(name, static_cast<std::int32_t>(db.UnitIndex.size() - 1));
  db.UnitIndex.push_back({});
}

// A voiced-looking unit: a decaying pulse at every mark, so that grains overlap real energy.
std::vector<std::int16_t> pulses(int n, int period, int amplitude) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    s[static_cast<std::size_t>(k)] =
        static_cast<std::int16_t>(amplitude * (k % period) / period - amplitude / 2);
  return s;
}

std::vector<std::int16_t> marksEvery(int first, int period, int n) {
  std::vector<std::int16_t> m;
  for (int p = first; p < n; p += period) m.push_back(static_cast<std::int16_t>(p));
  return m;
}

Engine& engine() {
  static Engine* e = [] {
    auto* en = new Engine;
    mluvix::InitRenderer(*en);
    addUnit(*en, u"a", pulses(1200, 150, 30000));
    addUnit(*en, u"!a", marksEvery(100, 150, 1200));
    addUnit(*en, u"ma", pulses(900, 120, 20000));
    addUnit(*en, u"!ma", {60, 180, -300, 420, 540, 660, 780});
    addUnit(*en, u"e", pulses(600, 100, 32767));
    addUnit(*en, u"!e", {250, 350, 450, 550});  // first mark past the join limit
    addUnit(*en, u"o", pulses(300, 60, 10000));
    addUnit(*en, u"!o", {50});  // one mark
    addUnit(*en, u"u", pulses(300, 60, 10000));
    addUnit(*en, u"!u", {10, 20});  // two marks
    addUnit(*en, u"i", pulses(100, 10, 10000));
    addUnit(*en, u"!i", {5, 5, 5, 5});  // repeated marks: windows of length 0 and -1
    addUnit(*en, u"y", pulses(200, 50, 10000));
    addUnit(*en, u"!y", {10, 400, 3000, -20});  // marks past the end, split at the spare
    addUnit(*en, u"ě", pulses(200, 50, 10000));
    addUnit(*en, u"!ě", {-32768, 100, 150});    // no 16-bit absolute value
    addUnit(*en, u"!n", {100, 300, 500, 700});  // marks without samples
    addUnit(*en, u"-", std::vector<std::int16_t>(40, 3));
    addUnit(*en, u"s", pulses(700, 7, 8000));
    addUnit(*en, u"k", pulses(1, 1, 32767));
    addUnit(*en, u"t", std::vector<std::int16_t>(500, -32768));
    return en;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Short unit strings only: every unit renders up to seconds of audio, and a long string would
  // spend the run on one input instead of many.
  if (size < 6 || size > 64) return 0;
  Engine& e = engine();
  e.queue.StopFlag = false;
  e.queue.Tempo = static_cast<std::int8_t>(data[0]);
  e.queue.Pitch = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]) * 4);
  e.queue.Volume = static_cast<std::int16_t>(static_cast<std::int8_t>(data[2]));
  e.voiceParams.PITCHDN_SHIFT_TARGET = static_cast<std::int8_t>(data[3]);
  e.voiceParams.PITCHUP_SHIFT_TARGET = static_cast<std::int16_t>((data[4] << 8) | data[5]);
  e.renderer.PrevUnitMarks = {0, 0};

  const std::string_view text(reinterpret_cast<const char*>(data) + 6, size - 6);
  const mluvix::SampleSeq out = mluvix::RenderUnitString(e, platform::text::fromUtf8(text));
  if (out.empty() || static_cast<std::int64_t>(out.size()) > mluvix::kMaxRenderedSamples + 1)
    std::abort();
  if (out.size() < 100000) (void)mluvix::SmoothFadeOut(out);
  return 0;
}
