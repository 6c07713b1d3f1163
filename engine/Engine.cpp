/*
 * Defined here, where LipsVoice.h is included, because destroying GlobalVoice needs the complete
 * type.
 */
#include "engine/Engine.h"

#include "engine/queue/LipsVoice.h"

namespace mluvix {

Engine::Engine() = default;
Engine::~Engine() = default;

}  // namespace mluvix
