// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/synth/WordDriver.h"

#include <string>

#include "engine/Engine.h"
#include "engine/frontend/WordUnits.h"
#include "engine/queue/Phrase.h"
#include "engine/queue/WordPieces.h"
#include "engine/synth/Renderer.h"
#include "platform/text/Text.h"

namespace mluvix {

void RenderWord(Engine& engine) {
  QueueState& q = engine.queue;
  if (q.StopFlag) {
    DropHeldTail(engine);
    return;
  }
  // The audio output has not yet taken the previous word: QueueWord waits for a later pass.
  if (!isEmptySequence(q.PendingSamples)) return;
  if (q.QueueWord.empty()) {
    q.PendingUnits.clear();  // pieces belong to the word in QueueWord only
    return;
  }

  // Any failure drops this word only; speech goes on with the next one.
  std::u16string units;
  if (q.PendingUnits.empty()) {
    try {
      units = q.Flow ? WordUnitString(engine, q.QueueWord, q.PunctClass, PlaceQueuedWord(q))
                     : WordUnitString(engine, q.QueueWord, q.PunctClass);
    } catch (...) {
      units.clear();
    }
    engine.lastUnits = units;
  } else {
    units.swap(q.PendingUnits);  // the next piece of a long word
  }
  // A long word is rendered a piece a pass (WordPieces.h); it stays in QueueWord until its
  // last piece is rendered.
  try {
    units = FirstPiece(engine, units, q.PendingUnits);
  } catch (...) {
    q.PendingUnits.clear();
  }
  try {
    // Flowing, the word's end waits for the next word of its phrase to be joined onto it.
    if (q.Flow)
      q.PendingSamples =
          RenderFlowingUnitString(engine, units, !q.PendingUnits.empty() || !q.WordClosesPhrase);
    else
      q.PendingSamples = RenderUnitString(engine, units);
  } catch (...) {
    makeEmpty(q.PendingSamples);
    DropHeldTail(engine);
  }
  if (q.PendingUnits.empty()) q.QueueWord.clear();

  if (engine.trace.enabled()) {
    // The bars show leading and trailing spaces of the unit string.
    engine.trace.event("render", "|" + platform::text::toUtf8(units) + "|\t" +
                                     std::to_string(upperBound(q.PendingSamples)));
  }
}

}  // namespace mluvix
