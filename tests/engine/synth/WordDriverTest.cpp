// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis step: QueueWord becomes PendingSamples with the punctuation pause, and every
// failure leaves the engine speaking on.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/queue/Pipeline.h"
#include "engine/synth/Renderer.h"
#include "engine/synth/WordDriver.h"
#include "platform/text/Text.h"
#include "tests/engine/synth/SynthFixture.h"

namespace mluvix::testing {
namespace {

class WordDriverTest : public SynthTest {
 protected:
  WordDriverTest() { unit(u"a", {1, 2, 3}); }
};

TEST_F(WordDriverTest, DoesNothingWhileStoppedBusyOrIdle) {
  engine.queue.QueueWord = u"a";
  engine.queue.StopFlag = true;
  RenderWord(engine);
  EXPECT_EQ(engine.queue.QueueWord, u"a");
  EXPECT_EQ(engine.queue.PendingSamples, SampleSeq{0});

  // The previous word not yet taken by the audio output: the word waits.
  engine.queue.StopFlag = false;
  engine.queue.PendingSamples = {4, 5, 0};
  RenderWord(engine);
  EXPECT_EQ(engine.queue.QueueWord, u"a");
  EXPECT_EQ(engine.queue.PendingSamples, (SampleSeq{4, 5, 0}));

  engine.queue.PendingSamples = {0};
  engine.queue.QueueWord.clear();
  engine.lastUnits = u"unchanged";
  RenderWord(engine);
  EXPECT_EQ(engine.queue.PendingSamples, SampleSeq{0});
  EXPECT_EQ(engine.lastUnits, u"unchanged");
}

TEST_F(WordDriverTest, RendersTheWordsUnitStringAndEmptiesQueueWord) {
  engine.queue.QueueWord = u"a";
  engine.queue.PunctClass = 0;
  RenderWord(engine);
  EXPECT_TRUE(engine.queue.QueueWord.empty());
  ASSERT_FALSE(engine.lastUnits.empty());
  EXPECT_EQ(engine.lastUnits.find(u"-,"), std::u16string::npos);  // class 0: no pause
  // The same unit string renders to the same samples (a word is never joined to the last).
  const SampleSeq pending = engine.queue.PendingSamples;
  EXPECT_EQ(RenderUnitString(engine, engine.lastUnits), pending);
  EXPECT_GT(upperBound(pending), 0);
}

struct PauseCase {
  std::int32_t punctClass;
  std::int16_t tempo;
  std::int16_t wordSeparation;
  int pause;  // pause units; 0: no pause token
};

class PauseTest : public WordDriverTest, public ::testing::WithParamInterface<PauseCase> {};

// A word whose transcription is empty (only a dropped control character) renders its pause
// alone: 50 zero samples per pause unit with a voice that has no "-".
TEST_P(PauseTest, EmptyTranscriptionYieldsThePauseOnly) {
  const PauseCase& c = GetParam();
  engine.queue.QueueWord = u"\x01";
  engine.queue.PunctClass = c.punctClass;
  engine.queue.Tempo = c.tempo;
  engine.queue.WordSeparation = c.wordSeparation;
  RenderWord(engine);
  EXPECT_TRUE(engine.queue.QueueWord.empty());
  if (c.pause == 0) {
    EXPECT_EQ(engine.lastUnits, u"");
    EXPECT_EQ(engine.queue.PendingSamples, SampleSeq{0});
  } else {
    EXPECT_EQ(engine.lastUnits, u" -," + platform::text::plainNumber(c.pause) + u",0");
    EXPECT_EQ(engine.queue.PendingSamples,
              SampleSeq(static_cast<std::size_t>(50 * c.pause) + 1, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Punctuation, PauseTest,
                         ::testing::Values(PauseCase{1, -10, 0, 90}, PauseCase{1, 0, 0, 70},
                                           PauseCase{1, 10, 0, 50}, PauseCase{2, -10, 0, 90},
                                           PauseCase{2, 0, 0, 70}, PauseCase{2, 10, 0, 50},
                                           PauseCase{3, -10, 0, 60}, PauseCase{3, 0, 0, 40},
                                           PauseCase{3, 10, 0, 20}, PauseCase{0, 0, 0, 0},
                                           // WordSeparation counts only for a word that has units.
                                           PauseCase{3, 0, 5, 40},
                                           // A tempo past the public clamp leaves no pause at all.
                                           PauseCase{3, 20, 0, 0}));

class WordPauseTest : public WordDriverTest, public ::testing::WithParamInterface<PauseCase> {};

// A word with units: the pause token follows them, WordSeparation included.
TEST_P(WordPauseTest, PauseFollowsTheUnits) {
  const PauseCase& c = GetParam();
  engine.queue.QueueWord = u"a";
  engine.queue.PunctClass = c.punctClass;
  engine.queue.Tempo = c.tempo;
  engine.queue.WordSeparation = c.wordSeparation;
  RenderWord(engine);
  const std::u16string token = u" -," + platform::text::plainNumber(c.pause) + u",0";
  const std::u16string& units = engine.lastUnits;
  ASSERT_GT(units.size(), token.size());
  ASSERT_EQ(units.substr(units.size() - token.size()), token);

  const SampleSeq pending = engine.queue.PendingSamples;
  const SampleSeq word = RenderUnitString(engine, units.substr(0, units.size() - token.size()));
  ASSERT_EQ(upperBound(pending), upperBound(word) + 50 * c.pause);
  for (int k = upperBound(word); k <= upperBound(pending); ++k) ASSERT_EQ(pending[k], 0) << k;
}

INSTANTIATE_TEST_SUITE_P(Punctuation, WordPauseTest,
                         ::testing::Values(PauseCase{1, 0, 0, 70}, PauseCase{1, -10, 5, 95},
                                           PauseCase{3, 0, 5, 45}, PauseCase{3, 10, 5, 25},
                                           PauseCase{0, 0, 5, 5}));

// Flowing, the words of each phrase reach the audio output as the phrase's whole unit string
// renders; a stop drops what was held back for the next word.
class FlowingWordDriverTest : public SynthTest {
 protected:
  FlowingWordDriverTest() {
    std::vector<std::int16_t> wave(900);
    for (std::size_t k = 0; k < wave.size(); ++k)
      wave[k] = static_cast<std::int16_t>(k % 100 < 50 ? 3000 : -3000);
    voiced(u"ma", wave, {50, 150, 250, 350, 450, 550, 650, 750, 850});
    engine.queue.Flow = true;
  }
  // Cuts and renders the queued text word by word as the pipeline does; returns the samples
  // handed on, and the unit strings of the words.
  SampleSeq speak(std::u16string text, std::vector<std::u16string>& units) {
    QueueState& q = engine.queue;
    q.QueueText = std::move(text);
    q.ReadPos = 1;
    SampleSeq out;
    CutFirstWord(engine);
    while (!q.QueueWord.empty()) {
      RenderWord(engine);
      units.push_back(engine.lastUnits);
      out.insert(out.end(), q.PendingSamples.begin(), q.PendingSamples.end() - 1);
      makeEmpty(q.PendingSamples);
      CutNextWord(engine);
    }
    out.push_back(0);
    return out;
  }
};

TEST_F(FlowingWordDriverTest, EachPhraseSoundsAsItsWholeUnitString) {
  std::vector<std::u16string> units;
  const SampleSeq spoken = speak(u"mama mama mama, mama mama", units);
  ASSERT_EQ(units.size(), 5u);
  SampleSeq expected = render(units[0] + u" " + units[1] + u" " + units[2]);
  expected.pop_back();
  const SampleSeq second = render(units[3] + u" " + units[4]);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(spoken, expected);
  EXPECT_EQ(upperBound(engine.renderer.HeldTail), 0);
  // The second word's first unit is joined on (state 0), its pitch above the first word's start.
  const auto field = [](const std::u16string& token, int k) {
    std::size_t at = 0;
    for (int i = 0; i < k; ++i) at = token.find(u',', at) + 1;
    return token.substr(at, token.find_first_of(u", ", at) - at);
  };
  EXPECT_EQ(field(units[1], 2), u"0");
  EXPECT_GT(platform::text::leadingNumber(field(units[1], 3)),
            platform::text::leadingNumber(field(units[0], 3)));
}

TEST_F(FlowingWordDriverTest, AStopDropsTheHeldTailAndThePhrase) {
  QueueState& q = engine.queue;
  q.QueueText = u"mama mama mama";
  q.ReadPos = 1;
  CutFirstWord(engine);
  RenderWord(engine);
  EXPECT_GT(q.PhraseLetters, 0);
  engine.renderer.HeldTail = {1, 2, 3, 0};  // whatever the word left held
  q.StopFlag = true;
  RenderWord(engine);
  EXPECT_EQ(engine.renderer.HeldTail, SampleSeq{0});
}

TEST_F(WordDriverTest, FailureDropsTheWordAndSpeechGoesOn) {
  engine.renderer.beforeUnit = [](Engine&) { throw std::runtime_error("renderer failed"); };
  engine.queue.QueueWord = u"a";
  EXPECT_NO_THROW(RenderWord(engine));
  EXPECT_TRUE(engine.queue.QueueWord.empty());
  EXPECT_EQ(engine.queue.PendingSamples, SampleSeq{0});

  engine.renderer.beforeUnit = nullptr;
  engine.queue.QueueWord = u"a";
  RenderWord(engine);
  EXPECT_GT(upperBound(engine.queue.PendingSamples), 0);
}

TEST_F(WordDriverTest, TracesTheUnitsAndTheSampleCount) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("mluvix-render-trace-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(path);
  engine.trace.open(path.string());
  engine.queue.QueueWord = u"\x01";
  engine.queue.PunctClass = 3;
  RenderWord(engine);
  engine.trace.close();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  EXPECT_NE(text.str().find("\trender\t| -,40,0|\t2000\n"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace mluvix::testing
