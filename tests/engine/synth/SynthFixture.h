// SPDX-License-Identifier: GPL-3.0-or-later
// A voice built in memory for the renderer's tests, and helpers for the signals they use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"

namespace mluvix::testing {

// n samples of one value.
inline std::vector<std::int16_t> constant(int n, std::int16_t value) {
  return std::vector<std::int16_t>(static_cast<std::size_t>(n), value);
}

// n samples, zero except `value` at the given positions.
inline std::vector<std::int16_t> impulses(int n, std::initializer_list<int> at,
                                          std::int16_t value = 1000) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(n), 0);
  for (int p : at) s[static_cast<std::size_t>(p)] = value;
  return s;
}

// A rendered sequence of upper bound n (n + 1 elements), zero except the given positions.
inline SampleSeq expectedImpulses(int n, std::initializer_list<int> at, std::int16_t value = 1000) {
  SampleSeq s(static_cast<std::size_t>(n) + 1, 0);
  for (int p : at) s[static_cast<std::size_t>(p)] = value;
  return s;
}

class SynthTest : public ::testing::Test {
 protected:
  SynthTest() {
    InitRenderer(engine);
    engine.queue.Volume = 10;
  }

  // Adds a unit record (first record of a name wins, as in a loaded voice).
  void unit(std::u16string_view name, const std::vector<std::int16_t>& samples) {
    auto& db = engine.voice;
    const auto start = static_cast<std::int32_t>(db.SampleStore.size());
    db.SampleStore.insert(db.SampleStore.end(), samples.begin(), samples.end());
    db.UnitIndex.back() =
        UnitRecord{std::u16string(name), start, static_cast<std::int32_t>(samples.size())};
    db.firstByName.emplace(std::u16string(name),
                           static_cast<std::int32_t>(db.UnitIndex.size() - 1));
    db.UnitIndex.push_back(UnitRecord{});
  }
  // A unit with its pitch-mark entry "!" + name.
  void voiced(std::u16string_view name, const std::vector<std::int16_t>& samples,
              const std::vector<std::int16_t>& marks) {
    unit(name, samples);
    unit(u"!" + std::u16string(name), marks);
  }

  SampleSeq render(std::u16string_view units) { return RenderUnitString(engine, units); }
  // Synthesis marks of the unit appended last, without the placeholder.
  std::vector<std::int32_t> lastMarks() const {
    const auto& p = engine.renderer.PrevUnitMarks;
    return std::vector<std::int32_t>(p.begin() + 1, p.end());
  }

  Engine engine;
};

}  // namespace mluvix::testing
