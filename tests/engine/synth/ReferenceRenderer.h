// SPDX-License-Identifier: GPL-3.0-or-later
// The straightforward renderer, for comparison with the engine's own (same state, same
// results, far slower). Uses InitRenderer of the engine for its tables.
#pragma once

#include <string_view>

#include "engine/synth/Renderer.h"

namespace mluvix::reference {

SampleSeq RenderUnitString(Engine& engine, std::u16string_view units);
void RenderUnit(Engine& engine, UnitToken& token);
SampleSeq SmoothFadeOut(const SampleSeq& segment);

}  // namespace mluvix::reference
