// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline pass and the two cutting routines.
#include "engine/queue/Pipeline.h"

#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/synth/WordDriver.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

enum class CharKind { Ordinary, Separator, Punctuation };

struct CharClass {
  CharKind kind = CharKind::Ordinary;
  std::int32_t punctClass = 0;
};

// Shared by both routines: punctuation and the separators they agree on.
CharClass commonClass(char16_t c) {
  switch (c) {
    case u'?':
      return {CharKind::Punctuation, 2};
    case u'.':
    case u':':
      return {CharKind::Punctuation, 1};
    case u',':
      return {CharKind::Punctuation, 3};
    case u' ':
    case u'\r':
    case u'\n':
    case u'"':
    case u'!':
    case u'+':
    case u'-':
      return {CharKind::Separator, 0};
    default:
      return {};
  }
}

// The tick's table: parentheses separate, a tab belongs to the word.
CharClass nextWordClass(char16_t c) {
  if (c == u'(' || c == u')') return {CharKind::Separator, 0};
  return commonClass(c);
}

// The table inside Say: a tab separates, parentheses belong to the word.
CharClass firstWordClass(char16_t c) {
  if (c == u'\t') return {CharKind::Separator, 0};
  return commonClass(c);
}

// The leading number of a word for the separator rule: leading tabs are skipped (and only
// tabs), then the longest decimal number with optional decimal point and exponent is read.
double wordLeadingNumber(std::u16string_view word) {
  std::size_t i = 0;
  while (i < word.size() && word[i] == u'\t') ++i;
  word.remove_prefix(i);
  // leadingNumber would also skip other blanks; a word starting with one has no number.
  if (word.empty() || word[0] == u' ' || word[0] == u'\r' || word[0] == u'\n') return 0;
  return platform::text::leadingNumber(word);
}

// A separator under the full rule ends the word only when the word is longer than two
// characters or starts with a number greater than zero.
bool fullRuleEndsWord(const std::u16string& word) {
  return word.size() > 2 || wordLeadingNumber(word) > 0;
}

void traceCut(Engine& engine) {
  if (!engine.trace.enabled()) return;
  engine.trace.event("cut", "|" + platform::text::toUtf8(engine.queue.QueueWord) + "|\t" +
                                std::to_string(engine.queue.PunctClass));
}

void completeWord(Engine& engine) {
  ++engine.queue.CutCount;
  traceCut(engine);
}

// Empties the text: what the cut after the last word does.
void textExhausted(QueueState& q) {
  q.QueueText.clear();
  q.ReadPos = 1;
}

template <class Classify, class EndsWord>
void cutWord(Engine& engine, Classify classify, EndsWord separatorEndsWord) {
  QueueState& q = engine.queue;
  if (!q.QueueWord.empty() || q.StopFlag || q.QueueText.empty()) return;
  // Say and SayLater keep the text within capacity; a text set some other way is held to it
  // here, so that every position fits ReadPos.
  if (q.QueueText.size() > kQueueCapacity) q.QueueText.resize(kQueueCapacity);
  if (q.ReadPos < 1) q.ReadPos = 1;
  const auto n = static_cast<std::int32_t>(q.QueueText.size());

  // Moves ReadPos past the word's final character. Past the last character of a text at full
  // capacity the position would be 32,768, which ReadPos cannot hold; since the next cut would
  // only find the text exhausted, the text is emptied at once instead.
  auto advancePast = [&q] {
    if (q.ReadPos >= static_cast<std::int32_t>(kQueueCapacity))
      textExhausted(q);
    else
      ++q.ReadPos;
  };

  if (q.ReadPos > n) {
    textExhausted(q);
    return;
  }
  for (;;) {
    if (q.StopFlag) return;
    const char16_t c = q.QueueText[static_cast<std::size_t>(q.ReadPos - 1)];
    const CharClass cls = classify(c);
    if (cls.kind == CharKind::Punctuation) {
      q.PunctClass = cls.punctClass;
      advancePast();
      completeWord(engine);
      return;
    }
    if (cls.kind == CharKind::Separator) {
      q.PunctClass = 0;
      if (separatorEndsWord(q.QueueWord)) {
        advancePast();
        completeWord(engine);
        return;
      }
    } else {
      q.QueueWord.push_back(c);
    }
    // Continue: the last character completes the word and exhausts the text.
    if (q.ReadPos >= n) {
      q.PunctClass = 0;
      textExhausted(q);
      completeWord(engine);
      return;
    }
    ++q.ReadPos;
  }
}

}  // namespace

void CutNextWord(Engine& engine) {
  cutWord(engine, nextWordClass, fullRuleEndsWord);
}

void CutFirstWord(Engine& engine) {
  cutWord(engine, firstWordClass, [](const std::u16string&) { return true; });
}

const std::array<PipelineStage, 3> kTickStages{{
    {"submit", SubmitWord},
    {"synthesise", RenderWord},
    {"cut", CutNextWord},
}};

const std::array<PipelineStage, 3> kSpeakEventStages{{
    {"submit", SubmitWord},
    {"synthesise", RenderWord},
    {"cut", CutFirstWord},
}};

void RunPass(Engine& engine, const std::array<PipelineStage, 3>& stages) {
  for (const PipelineStage& stage : stages) {
    // A failing stage ends where it failed; the next stage and the next pass go on from the
    // state it left.
    try {
      stage.run(engine);
    } catch (...) {
    }
    if (engine.stageObserver) {
      try {
        engine.stageObserver(engine, stage.name);
      } catch (...) {
      }
    }
  }
}

void EngineTick(Engine& engine) {
  RunPass(engine, kTickStages);
}

void SpeakEvent(Engine& engine) {
  RunPass(engine, kSpeakEventStages);
}

}  // namespace mluvix
