// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

#include "engine/queue/LipsVoice.h"

namespace mluvix {

Engine::Engine() = default;
Engine::~Engine() = default;

}  // namespace mluvix
