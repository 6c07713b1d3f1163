// The PSOLA renderer: a unit string becomes the word's samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Samples.h"

namespace mluvix {

struct Engine;

struct RendererState {
  SampleSeq WordBuffer{0};
  // Entry 0 is a placeholder; entries 1.. are the synthesis marks of the unit last appended.
  std::vector<std::int32_t> PrevUnitMarks{0, 0};
  std::array<double, 31> EnvelopeTable{};
};

struct UnitToken {
  std::u16string name;
  double factor = 0;
  std::int32_t state = 0;
  std::int32_t pitch = 0;
};

// Tables, the transcription's decrement table, PrevUnitMarks and the voice-parameter defaults.
void InitRenderer(Engine& engine);
SampleSeq RenderUnitString(Engine& engine, std::u16string_view units);
void RenderUnit(Engine& engine, UnitToken& token);
SampleSeq SmoothFadeOut(const SampleSeq& segment);

}  // namespace mluvix
