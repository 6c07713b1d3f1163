// SPDX-License-Identifier: GPL-3.0-or-later
// Flowing speech: where the word just cut stands in its phrase. A phrase is a run of words with
// no punctuation between them; "!" and ";", which the cutting treats as separators, end one
// too. The text still queued says how much of the phrase follows; letters measure the phrase
// for the fall of its pitch.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/frontend/Transcribe.h"

namespace mluvix {

struct QueueState;

// Letters (anything but blanks, separators and punctuation) of a word.
std::int32_t LettersOf(std::u16string_view word);
// Letters of the queued text after the word just cut, up to the end of its phrase.
std::int32_t LettersAhead(const QueueState& q);
// The place of the word in QueueWord, which is about to be transcribed; the queue's phrase
// count moves on past it.
WordPlace PlaceQueuedWord(QueueState& q);
// Speech stopped or replaced: the next word opens a phrase.
void ForgetPhrase(QueueState& q);

}  // namespace mluvix
