// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer against the straightforward reference kept in ReferenceRenderer.cpp: the same
// samples, synthesis marks and token changes for random voices (damaged ones included), random
// unit strings and random voice settings, and exhaustively for the amplitude shaping of every
// segment length and for grains of every tabled length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"
#include "platform/text/Text.h"
#include "tests/engine/synth/ReferenceRenderer.h"

namespace mluvix::testing {
namespace {

// An unoptimised build (the sanitizers') runs the reference twenty times slower: it compares
// a smaller sample of each table, enough for what the sanitizers look for.
#ifdef __OPTIMIZE__
constexpr int kShare = 1;
#else
constexpr int kShare = 8;
#endif

// Two engines with the same voice and settings: one renders with the engine's renderer, the
// other with the reference.
struct EnginePair {
  Engine fast;
  Engine slow;

  EnginePair() {
    for (Engine* e : {&fast, &slow}) {
      InitRenderer(*e);
      e->queue.Volume = 10;
    }
  }
  void unit(const std::u16string& name, const std::vector<std::int16_t>& samples,
            std::int32_t startShift = 0, std::int32_t extraCount = 0) {
    for (Engine* e : {&fast, &slow}) {
      auto& db = e->voice;
      const auto start = static_cast<std::int32_t>(db.SampleStore.size());
      db.SampleStore.insert(db.SampleStore.end(), samples.begin(), samples.end());
      db.UnitIndex.back() = UnitRecord{name, start + startShift,
                                       static_cast<std::int32_t>(samples.size()) + extraCount};
      db.UnitIndex.push_back(UnitRecord{});
      IndexUnits(db);
    }
  }
  template <typename Setter>
  void set(Setter setter) {
    setter(fast);
    setter(slow);
  }
  // Renders the string with both and compares everything the renderer leaves behind.
  void expectSame(const std::u16string& units) {
    const SampleSeq expected = reference::RenderUnitString(slow, units);
    const SampleSeq actual = RenderUnitString(fast, units);
    const std::string shown = platform::text::toUtf8(units);
    ASSERT_EQ(actual.size(), expected.size()) << shown;
    for (std::size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(actual[k], expected[k]) << shown << " at sample " << k;
    ASSERT_EQ(fast.renderer.PrevUnitMarks, slow.renderer.PrevUnitMarks) << shown;
    ASSERT_EQ(fast.renderer.WordBuffer, slow.renderer.WordBuffer) << shown;
  }
};

const std::u16string kNames[] = {u"a", u"e", u"b", u"s", u"ch", u"ko", u"-", u"x", u"ná", u"t"};

// A random unit: loud noise, a loud periodic signal or silence-like quiet, so that sums
// overflow 16 bits as often as they fit; marks mostly increasing inside the unit with a split
// mark somewhere, sometimes unsorted, out of the unit, or with -32768.
void randomVoice(EnginePair& pair, std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (const auto& name : kNames) {
    if (uniform(0, 9) == 0) continue;  // some units are missing
    const int n = uniform(0, 9) == 0 ? uniform(0, 20) : uniform(200, 4000);
    const int kind = uniform(0, 2);
    const double amplitude = kind == 2 ? 300 : uniform(1000, 32767);
    const double period = uniform(40, 260);
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      const double v = kind == 0 ? uniform(-32768, 32767)
                                 : amplitude * std::sin(2 * 3.14159265358979 * k / period);
      s[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lround(v));
    }
    // A few records reach outside the store: the part inside is what the unit holds.
    const int shape = uniform(0, 19);
    pair.unit(name, s, shape == 0 ? -uniform(1, 50) : 0, shape == 1 ? uniform(1, 90000) : 0);

    if (uniform(0, 5) == 0) continue;  // no marks: the plain path
    std::vector<std::int16_t> marks;
    const int spacing = static_cast<int>(period) + uniform(-5, 5);
    for (int at = uniform(0, 320); at < n && marks.size() < 60; at += spacing + uniform(-8, 8))
      marks.push_back(static_cast<std::int16_t>(at));
    if (marks.empty() || uniform(0, 7) == 0)
      marks.push_back(static_cast<std::int16_t>(uniform(0, n)));
    const int damage = uniform(0, 11);
    if (damage == 0) std::shuffle(marks.begin(), marks.end(), rng);
    if (damage == 1)
      marks[static_cast<std::size_t>(uniform(0, static_cast<int>(marks.size()) - 1))] =
          static_cast<std::int16_t>(uniform(-32768, 32767));
    if (damage == 2) marks.back() = -32768;
    if (uniform(0, 2) != 0) {
      auto& split = marks[static_cast<std::size_t>(uniform(0, static_cast<int>(marks.size()) - 1))];
      split = static_cast<std::int16_t>(-split);
    }
    pair.unit(u"!" + name, marks);
  }
}

// whole: every token names a unit and gives all four fields as numbers, as the transcription
// writes them.
std::u16string randomUnitString(std::mt19937& rng, bool whole = false) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const char16_t* const kFactors[] = {u"1",    u"-1",    u"0", u"0.5",  u"1.3", u"2.7",
                                             u"0.04", u"-1.25", u"3", u"1.02", u"x"};
  static const int kStates[] = {0, 1, 2, 3, 10, 11, 12, 5, -3};
  std::u16string units;
  const int tokens = uniform(1, 7);
  for (int t = 0; t < tokens; ++t) {
    if (t > 0) units += u' ';
    if (!whole && uniform(0, 15) == 0) continue;  // an empty token: the previous unit once more
    units += kNames[static_cast<std::size_t>(uniform(0, std::size(kNames) - 1))];
    const int fields = !whole && uniform(0, 7) == 0 ? uniform(1, 3) : 4;
    // A field that is no number keeps the previous token's value; whole strings have none.
    const int factors = static_cast<int>(std::size(kFactors)) - (whole ? 3 : 1);
    if (fields >= 2) units += u',' + std::u16string(kFactors[uniform(0, factors)]);
    if (fields >= 3)
      units += u',' + platform::text::fromUtf8(
                          std::to_string(kStates[uniform(0, std::size(kStates) - 1)]));
    if (fields >= 4) units += u',' + platform::text::fromUtf8(std::to_string(uniform(-12, 12)));
  }
  return units;
}

TEST(RendererMatchesReference, RandomVoicesUnitStringsAndSettings) {
  std::mt19937 rng(20261218);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int voice = 0; voice < 30 / kShare + 1; ++voice) {
    EnginePair pair;
    randomVoice(pair, rng);
    for (int word = 0; word < 25; ++word) {
      const auto tempo = static_cast<std::int16_t>(uniform(-10, 10));
      const auto pitch = static_cast<std::int16_t>(uniform(-6, 6));
      const auto volume = static_cast<std::int16_t>(uniform(0, 3) == 0 ? uniform(0, 20) : 10);
      const auto down = static_cast<std::int16_t>(uniform(0, 40));
      const auto up = static_cast<std::int16_t>(uniform(0, 40));
      pair.set([&](Engine& e) {
        e.queue.Tempo = tempo;
        e.queue.Pitch = pitch;
        e.queue.Volume = volume;
        e.voiceParams.PITCHDN_SHIFT_TARGET = down;
        e.voiceParams.PITCHUP_SHIFT_TARGET = up;
      });
      pair.expectSame(randomUnitString(rng));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Flowing speech: the words of a phrase rendered one by one, each onto the tail held back from
// the one before, give the samples of the whole phrase's unit string rendered at once.
TEST(RendererMatchesReference, FlowingWordsJoinAsOneUnitString) {
  std::mt19937 rng(20261219);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int voice = 0; voice < 20 / kShare + 1; ++voice) {
    EnginePair pair;
    randomVoice(pair, rng);
    for (int phrase = 0; phrase < 15; ++phrase) {
      const auto tempo = static_cast<std::int16_t>(uniform(-10, 10));
      pair.set([&](Engine& e) { e.queue.Tempo = tempo; });
      const int words = uniform(1, 4);
      std::u16string whole;
      std::string shownWords;  // the words, for a failure's message
      SampleSeq flowing;
      for (int w = 0; w < words; ++w) {
        // Now and then a word without units: it joins nothing and holds the tail on.
        const std::u16string units = uniform(0, 9) == 0 ? u"" : randomUnitString(rng, true);
        if (!units.empty()) whole += (whole.empty() ? u"" : u" ") + units;
        shownWords += platform::text::toUtf8(units) + " | ";
        const SampleSeq part = RenderFlowingUnitString(pair.fast, units, w + 1 < words);
        flowing.insert(flowing.end(), part.begin(), part.end() - 1);  // without the spare
      }
      const SampleSeq expected = reference::RenderUnitString(pair.slow, whole);
      const std::string& shown = shownWords;
      ASSERT_EQ(flowing.size() + 1, expected.size()) << shown;
      for (std::size_t k = 0; k + 1 < expected.size(); ++k)
        ASSERT_EQ(flowing[k], expected[k]) << shown << " at sample " << k;
      EXPECT_EQ(upperBound(pair.fast.renderer.HeldTail), 0) << shown;
    }
  }
}

// A stop in the middle of a flowing word drops the word and the tail held for it.
TEST(RendererMatchesReference, AStopDropsTheHeldTail) {
  std::mt19937 rng(7);
  EnginePair pair;
  randomVoice(pair, rng);
  Engine& e = pair.fast;
  std::u16string units;
  SampleSeq first;
  for (int attempt = 0; attempt < 50 && upperBound(e.renderer.HeldTail) == 0; ++attempt) {
    units = randomUnitString(rng, true);
    first = RenderFlowingUnitString(e, units, true);
  }
  ASSERT_GT(upperBound(e.renderer.HeldTail), 0);
  e.renderer.beforeUnit = [](Engine& engine) { engine.queue.StopFlag = true; };
  EXPECT_EQ(RenderFlowingUnitString(e, units, false), SampleSeq{0});
  EXPECT_EQ(upperBound(e.renderer.HeldTail), 0);
}

// Every segment length up to 3,000 in each shaping state, at full and at another volume: the
// shaped ends and the untouched middle are where the reference puts them.
TEST(RendererMatchesReference, ShapingOfEverySegmentLength) {
  std::vector<std::int16_t> samples(3000);
  for (std::size_t k = 0; k < samples.size(); ++k)
    samples[k] = static_cast<std::int16_t>(((k * 7919) % 65536) - 32768);
  for (int n = 1; n <= 3000; n += (n < 400 ? 1 : kShare)) {
    EnginePair pair;
    pair.unit(u"a", std::vector<std::int16_t>(samples.begin(), samples.begin() + n));
    for (const std::int16_t volume : {10, 7}) {
      pair.set([&](Engine& e) { e.queue.Volume = volume; });
      for (const char16_t* units : {u"a,1,1", u"a,1,2", u"a,1,3", u"a,1,0"}) {
        pair.expectSame(units);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Every sample value at every step of the shaping: a unit so long that each run of one
// percentage (and of one envelope index) holds all 65,536 values (in an optimised build).
TEST(RendererMatchesReference, ShapingOfEverySampleValueAtEveryStep) {
  const int n = 65536 * 101 / kShare;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) samples[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
  EnginePair pair;
  pair.unit(u"a", samples);
  for (const std::int16_t volume : {10, 3}) {
    pair.set([&](Engine& e) { e.queue.Volume = volume; });
    for (const char16_t* units : {u"a,1,1", u"a,1,2", u"a,1,3"}) {
      pair.expectSame(units);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Grains of every length through the window tables and past them, for the first grain and the
// others: evenly spaced marks of every spacing up to 1,150 samples (grains up to 2,299).
TEST(RendererMatchesReference, GrainsOfEveryLength) {
  for (int spacing = 1; spacing <= 1150; spacing += (spacing < 300 ? 1 : kShare)) {
    EnginePair pair;
    const int n = 6 * spacing + 50;
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
      s[static_cast<std::size_t>(k)] =
          static_cast<std::int16_t>(20000 * std::sin(k * 0.37) + 9000 * std::cos(k * 0.011));
    pair.unit(u"a", s);
    std::vector<std::int16_t> marks;
    for (int k = 1; k <= 5; ++k) marks.push_back(static_cast<std::int16_t>(k * spacing));
    pair.unit(u"!a", marks);
    pair.expectSame(u"a,1.6,0,0");
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Joins of two units of every mark spacing up to 300 against a few others, at full scale so
// that crossfaded sums pass the 16-bit range: the crossfade reaching before the word's start,
// past the new unit's end, and in between.
TEST(RendererMatchesReference, CrossfadesOfEverySpan) {
  const auto unitOf = [](int spacing, double phase) {
    const int n = 6 * spacing + 40;
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
      s[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(
          std::clamp(40000 * std::sin(k * 0.21 + phase), -32768.0, 32767.0));
    std::vector<std::int16_t> marks;
    for (int k = 1; k <= 5; ++k) marks.push_back(static_cast<std::int16_t>(k * spacing));
    return std::pair{s, marks};
  };
  for (int spacing = 1; spacing <= 300; spacing += kShare) {
    for (const int other : {3, 17, 60, 140}) {
      EnginePair pair;
      const auto [a, aMarks] = unitOf(spacing, 0.3);
      const auto [b, bMarks] = unitOf(other, 1.9);
      pair.unit(u"a", a);
      pair.unit(u"!a", aMarks);
      pair.unit(u"b", b);
      pair.unit(u"!b", bMarks);
      for (const char16_t* units :
           {u"a,1,0 b,1,0 a,1,3", u"b,.4,0 a,1.7,0 b,1,10,2", u"a,1,0 a,1,0"}) {
        pair.expectSame(units);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// The state-11 ending on every segment length up to 400 and a few long ones, loud and random.
TEST(RendererMatchesReference, SmoothFadeOutOfEveryLength) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int> lengths(401);
  for (int n = 0; n <= 400; ++n) lengths[static_cast<std::size_t>(n)] = n;
  lengths.insert(lengths.end(), {1000, 4099, 22050, 131071, 140000});
  for (const int n : lengths) {
    SampleSeq segment(static_cast<std::size_t>(n) + 1);
    for (auto& v : segment) v = static_cast<std::int16_t>(sample(rng));
    ASSERT_EQ(SmoothFadeOut(segment), reference::SmoothFadeOut(segment)) << n;
  }
  EXPECT_EQ(SmoothFadeOut(SampleSeq{}), SampleSeq{});
}

}  // namespace
}  // namespace mluvix::testing
