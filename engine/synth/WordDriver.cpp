// Until the renderer lands, the synthesis stage only takes the cut word, so the queue drains.
#include "engine/synth/WordDriver.h"

#include "engine/Engine.h"

namespace mluvix {
void RenderWord(Engine& engine) {
  if (engine.queue.StopFlag) return;
  if (!isEmptySequence(engine.queue.PendingSamples)) return;
  engine.queue.QueueWord.clear();
}
}  // namespace mluvix
