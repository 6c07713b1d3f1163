// SPDX-License-Identifier: GPL-3.0-or-later
// Where a long word's unit string is split into pieces, with a small voice of one voiced unit
// "a" (pitch marks, joined to the unit before it), an unvoiced unit "s" (no marks) and a short
// one "t" (no marks, but so short that the unit after it is joined across it).
#include "engine/queue/WordPieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/synth/Renderer.h"
#include "tests/engine/voice/VoiceFixture.h"

namespace mluvix {
namespace {

struct SplitCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::u16string>> tokens;  // position, token; others "a"
  std::size_t count;                                           // tokens in the word
  std::size_t firstPiece;                                      // tokens in the first piece
  bool exact;  // the pieces follow each other sample for sample as the whole word
};

std::vector<std::u16string> tokensOf(const SplitCase& c) {
  std::vector<std::u16string> tokens(c.count, u"a,.5,0,0");
  for (const auto& [at, token] : c.tokens) tokens[at] = token;
  return tokens;
}

std::u16string join(const std::vector<std::u16string>& tokens, std::size_t from, std::size_t to) {
  std::u16string s;
  for (std::size_t k = from; k < to; ++k) s += (k > from ? u" " : u"") + tokens[k];
  return s;
}

TEST(WordPieces, ALongWordIsSplitBeforeAUnitThatStartsAfresh) {
  Engine engine;
  InitRenderer(engine);
  engine.queue.Volume = 10;
  std::vector<std::int16_t> voiced(600);
  for (std::size_t k = 0; k < voiced.size(); ++k)
    voiced[k] = static_cast<std::int16_t>((k * 7919) % 2000 - 1000);
  testing::VoiceFixture voice;
  voice.unit(u"a", voiced)
      .unit(u"!a", {120, 240, 360, 480})
      .unitOfLength(u"s", 400)
      .unitOfLength(u"t", 200);
  LoadVoiceBytes(engine.voice, engine.voiceParams, voice.indexBytes(), voice.sampleBytes());

  const std::size_t bound = kMaxPieceUnits;
  const SplitCase cases[] = {
      {"an ordinary word is whole", {{3, u"s,1,0,0"}}, 20, 20, true},
      {"exactly the bound is whole", {}, bound, bound, true},
      {"no unit starts afresh: cut at the bound", {}, bound + 1, bound, false},
      {"before the unvoiced unit", {{bound - 10, u"s,1,0,0"}}, bound + 30, bound - 10, true},
      {"the last of two",
       {{bound - 20, u"s,1,0,0"}, {bound - 5, u"s,1,0,0"}},
       2 * bound,
       bound - 5,
       true},
      {"before a unit of state 2", {{bound - 3, u"a,.5,2,0"}}, bound + 5, bound - 3, true},
      {"not in the first half of the bound", {{bound / 4, u"s,1,0,0"}}, bound + 5, bound, false},
      {"not before a token that inherits a field",
       {{bound - 10, u"s,1,0"}},
       bound + 5,
       bound,
       false},
      {"not before a short unvoiced unit", {{bound - 10, u"t,1,0,0"}}, bound + 5, bound, false},
      {"not before one played shorter than whole",
       {{bound - 10, u"s,.5,0,0"}},
       bound + 5,
       bound,
       false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tokens = tokensOf(c);
    const std::u16string whole = join(tokens, 0, tokens.size());
    std::u16string rest;
    const std::u16string piece = FirstPiece(engine, whole, rest);
    EXPECT_EQ(piece, join(tokens, 0, c.firstPiece));
    EXPECT_EQ(rest, join(tokens, c.firstPiece, tokens.size()));
    if (rest.empty() || !c.exact) continue;

    SampleSeq all = RenderUnitString(engine, whole);
    SampleSeq pieces = RenderUnitString(engine, piece);
    const SampleSeq second = RenderUnitString(engine, rest);
    pieces.pop_back();  // the spare
    pieces.insert(pieces.end(), second.begin(), second.end());
    EXPECT_EQ(pieces, all);
  }
}

}  // namespace
}  // namespace mluvix
