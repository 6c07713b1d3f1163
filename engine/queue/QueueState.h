// SPDX-License-Identifier: GPL-3.0-or-later
// The speech queue values shared by the pipeline stages.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Samples.h"

namespace mluvix {

inline constexpr std::size_t kQueueCapacity = 32767;  // positions are 16-bit

struct QueueState {
  std::u16string QueueText;     // text not yet cut, at most kQueueCapacity characters
  std::int16_t ReadPos = 1;     // 1-based position of the next character to examine
  std::u16string QueueWord;     // the word cut last and not yet synthesised
  std::int32_t PunctClass = 0;  // a Punctuation code (engine/frontend/Punctuation.h)
  bool StopFlag = false;        // while true, cutting, synthesis and submission do nothing
  bool Speaking = false;        // playback under way (set and cleared by the audio output)
  SampleSeq PendingSamples{0};
  // The unit string still to render of a long word (its QueueWord stays until the last piece
  // is rendered); empty for every ordinary word. See engine/queue/WordPieces.h.
  std::u16string PendingUnits;
  // Flowing speech ([Voice] Flow = 1): the words of a phrase are joined into each other and its
  // pitch falls across the phrase (engine/queue/Phrase.h). False: every word a whole
  // utterance, as described.
  bool Flow = false;
  // Flowing: letters of the phrase's words rendered so far (0 at a phrase's start), and whether
  // the word in QueueWord closes its phrase (its last piece then holds nothing back).
  std::int32_t PhraseLetters = 0;
  bool WordClosesPhrase = true;
  std::int16_t Pitch = 0;
  std::int16_t Tempo = 0;
  std::int16_t Volume = 0;
  std::int16_t WordSeparation = 0;
  // Words cut so far, empty ones included (a cut that only finds the text exhausted does not
  // count). Not used by the pipeline; tools and tests watch it to see that a cut happened.
  std::uint32_t CutCount = 0;
};

}  // namespace mluvix
