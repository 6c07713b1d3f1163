// SPDX-License-Identifier: GPL-3.0-or-later
// The unit string of one cut word as the synthesis step hands it to the renderer: number
// expansion, transcription and the punctuation pause token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frontend/Transcribe.h"

namespace mluvix {

struct Engine;

// Reads Tempo and WordSeparation from the engine. A class outside 16 bits or a transcription
// leaves the units empty (only the pause, if any, remains).
std::u16string WordUnitString(Engine& engine, std::u16string_view word, std::int32_t punctClass,
                              const WordPlace& place = {});

}  // namespace mluvix
