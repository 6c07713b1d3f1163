// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/queue/Phrase.h"

#include "engine/queue/QueueState.h"

namespace mluvix {

namespace {

bool endsPhrase(char16_t c) {
  return std::u16string_view(u".:?,!;").find(c) != std::u16string_view::npos;
}

bool isLetter(char16_t c) {
  return c > u' ' && !endsPhrase(c) &&
         std::u16string_view(u"\"+-()").find(c) == std::u16string_view::npos;
}

}  // namespace

std::int32_t LettersOf(std::u16string_view word) {
  std::int32_t n = 0;
  for (char16_t c : word) n += isLetter(c);
  return n;
}

std::int32_t LettersAhead(const QueueState& q) {
  // ReadPos (1-based) is the character after the word's end; the one that ended it, at
  // ReadPos - 1, may be a "!" that ends the phrase. A text the last cut exhausted is empty.
  std::int32_t n = 0;
  for (std::size_t k = q.ReadPos >= 2 ? static_cast<std::size_t>(q.ReadPos - 2) : 0;
       k < q.QueueText.size(); ++k) {
    const char16_t c = q.QueueText[k];
    if (endsPhrase(c)) break;
    n += isLetter(c);
  }
  return n;
}

WordPlace PlaceQueuedWord(QueueState& q) {
  const std::int32_t letters = LettersOf(q.QueueWord);
  // A ";" stays inside the cut word; it still ends the phrase.
  const bool endsInside = !q.QueueWord.empty() && endsPhrase(q.QueueWord.back());
  const WordPlace place =
      PlaceInPhrase(q.PhraseLetters, letters, endsInside ? 0 : LettersAhead(q), q.PunctClass);
  q.PhraseLetters = place.closesPhrase ? 0 : q.PhraseLetters + letters;
  q.WordClosesPhrase = place.closesPhrase;
  return place;
}

void ForgetPhrase(QueueState& q) {
  q.PhraseLetters = 0;
  q.WordClosesPhrase = true;
}

}  // namespace mluvix
