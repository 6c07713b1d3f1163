// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's letter rules make of a word, as the sequence of sounds a listener hears:
// the names of the units TranscribeWord gives with a voice of single letters only, joined,
// pauses left out ("kde" -> "kde" with its closure pause dropped, "dítě" -> "ďiťje").
#pragma once

#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace mluvix::dictgen {

class Ear {
 public:
  explicit Ear(DictionaryTable dictionary = {DictionaryEntry{}});
  // The word as the engine reads it with this ear's dictionary.
  std::u16string Hear(std::u16string_view word);

 private:
  Engine engine_;
};

// The heard form of a unit string: unit names joined, "-" tokens left out.
std::u16string HeardUnits(std::u16string_view units);

}  // namespace mluvix::dictgen
