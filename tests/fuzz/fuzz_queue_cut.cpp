// SPDX-License-Identifier: GPL-3.0-or-later
// The queue's word cutting: the input is the text (UTF-16 code units, little-endian) handed to
// Say; words are then cut as the ticks would, each taken away as synthesis would take it. The
// cutting must end, keep ReadPos inside the text, and give back only characters of the text,
// in order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/queue/Pipeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  static mluvix::Engine* engine = new mluvix::Engine;
  mluvix::QueueState& q = engine->queue;
  q = mluvix::QueueState{};
  q.QueueText = text.substr(0, mluvix::kQueueCapacity);
  const std::u16string kept = q.QueueText;

  std::u16string words;
  mluvix::CutFirstWord(*engine);
  for (std::size_t cuts = 0; !q.QueueWord.empty() || !q.QueueText.empty(); ++cuts) {
    if (cuts > kept.size() + 2) __builtin_trap();  // a cut that never ends
    if (q.ReadPos < 1 || q.ReadPos > static_cast<std::int32_t>(q.QueueText.size()) + 1)
      __builtin_trap();
    if (q.PunctClass < 0 || q.PunctClass > 3) __builtin_trap();
    words += q.QueueWord;
    q.QueueWord.clear();
    mluvix::CutNextWord(*engine);
  }
  // Every character of a word comes from the text, in order.
  std::size_t at = 0;
  for (char16_t c : words) {
    at = kept.find(c, at);
    if (at == std::u16string::npos) __builtin_trap();
    ++at;
  }
  return 0;
}
