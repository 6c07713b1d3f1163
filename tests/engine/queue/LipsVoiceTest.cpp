// SPDX-License-Identifier: GPL-3.0-or-later
// The voice object on a started engine: Say, SayLater, Reset, the pipeline pass and the tick.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/queue/LipsVoice.h"
#include "engine/queue/Pipeline.h"
#include "engine/startup/Startup.h"
#include "platform/dialog/Dialog.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "tests/support/ScratchFolder.h"

namespace mluvix {
namespace {

using namespace std::chrono_literals;
using platform::text::toUtf8;

// Runs a fully started engine in a scratch folder and checks what voice calls leave in the queue.
// Tests call voice(), then either inspect q() at once, before any tick can run, or dispatch
// through speakToTheEnd() until everything has drained. Meanwhile the stage observer gathers the
// cut words in cuts_ and the dialog handler gathers texts in messages_. Both callbacks point into
// the fixture.
class StartedEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-queue");
    // Set before StartEngine, so dialogs raised while starting also land in messages_. The old
    // handler is kept because this one captures the fixture and must not outlive it.
    previousDialog_ =
        platform::dialog::setHandler([this](const std::string&, const std::string& text,
                                            platform::dialog::Icon) { messages_.push_back(text); });
    StartEngine(engine_, folder_);
    // A fatal failure here skips the test body, which would dereference the voice, while TearDown
    // still runs.
    ASSERT_NE(engine_.GlobalVoice, nullptr);
    // Every cut the pipeline makes, in order (Say's own pass included).
    engine_.stageObserver = [this](const Engine& e, std::string_view stage) {
      // The "cut" stage is reported on passes that cut nothing too, so only a changed CutCount
      // marks a new word.
      if (stage == "cut" && e.queue.CutCount != seenCuts_) {
        seenCuts_ = e.queue.CutCount;
        cuts_.push_back(toUtf8(e.queue.QueueWord));
      }
    };
  }
  void TearDown() override {
    // Shut down first, while the folder still exists and the dialog handler still leads to this
    // fixture.
    ShutdownEngine(engine_);
    platform::dialog::setHandler(previousDialog_);
    mluvix::testing::removeScratchFolder(folder_);
  }

  LipsVoice& voice() { return *engine_.GlobalVoice; }
  QueueState& q() { return engine_.queue; }

  // Text moves from QueueText to QueueWord, then to samples, then to playback. Cutting the last
  // word already empties QueueText, so all four places have to be checked.
  bool idle() {
    return q().QueueText.empty() && q().QueueWord.empty() && isEmptySequence(q().PendingSamples) &&
           !q().Speaking;
  }

  // Lets the engine's own tick run (by dispatching) until the queue is idle.
  void speakToTheEnd() {
    // runFor also returns when the 20 seconds run out; the assertion after it tells that apart
    // from a drained queue.
    platform::loop::runFor(20s, [this] { return idle(); });
    ASSERT_TRUE(idle());
  }

  std::filesystem::path folder_;
  Engine engine_;
  std::uint32_t seenCuts_ = 0;
  std::vector<std::string> cuts_;
  std::vector<std::string> messages_;
  platform::dialog::Handler previousDialog_;
};

TEST_F(StartedEngine, CreationSetsTheVoiceValuesAndStartsTheTick) {
  EXPECT_EQ(q().Volume, 10);
  EXPECT_EQ(q().WordSeparation, 0);
  EXPECT_TRUE(isEmptySequence(q().PendingSamples));
  EXPECT_NE(voice().TimerId(), 0u);
  EXPECT_FALSE(voice().IsSpeaking());
}

TEST_F(StartedEngine, SayCutsTheFirstWordAtOnceSayLaterLeavesItToTheTick) {
  voice().Say(u"v Praze je hezky");
  EXPECT_EQ(q().QueueWord, u"v");
  // Positions count from 1: "v" is 1, the space 2, so reading goes on at 3.
  EXPECT_EQ(q().ReadPos, 3);
  EXPECT_FALSE(q().StopFlag);
  EXPECT_FALSE(voice().IsSpeaking());  // audio starts on a later tick at the earliest
  speakToTheEnd();
  EXPECT_EQ(cuts_, (std::vector<std::string>{"v", "Praze", "jehezky"}));
  EXPECT_EQ(q().ReadPos, 1);

  cuts_.clear();
  voice().SayLater(u"v Praze je hezky");
  EXPECT_TRUE(q().QueueWord.empty());
  EXPECT_EQ(q().QueueText, u"v Praze je hezky");
  EXPECT_EQ(q().ReadPos, 1);
  speakToTheEnd();
  // On an idle queue the tick makes the first cut by the full rule, so "v" joins "Praze" here,
  // whereas Say left it alone.
  EXPECT_EQ(cuts_, (std::vector<std::string>{"vPraze", "jehezky"}));
}

TEST_F(StartedEngine, SayReplacesTheQueueSayLaterAppendsToIt) {
  voice().Say(u"jedna dva tri");
  voice().SayLater(u" ctyri");
  EXPECT_EQ(q().QueueText, u"jedna dva tri ctyri");
  EXPECT_EQ(q().QueueWord, u"jedna");
  // "jedna" and its space take positions 1 to 6; appending does not move the reading position.
  EXPECT_EQ(q().ReadPos, 7);

  voice().Say(u"pet sest");
  EXPECT_EQ(q().QueueText, u"pet sest");
  EXPECT_EQ(q().QueueWord, u"pet");
  speakToTheEnd();
  // Nothing dispatched between the two Say calls, so "dva", "tri" and "ctyri" were replaced before
  // any tick could cut them.
  EXPECT_EQ(cuts_, (std::vector<std::string>{"jedna", "pet", "sest"}));
}

TEST_F(StartedEngine, ResetDropsQueuedTextAndBlocksUntilSayLater) {
  voice().Say(u"jedna dva tri");
  voice().Reset();
  EXPECT_TRUE(q().QueueText.empty());
  EXPECT_TRUE(q().QueueWord.empty());
  EXPECT_EQ(q().ReadPos, 1);
  EXPECT_TRUE(q().StopFlag);

  // Blocked: a pass cuts nothing even with text present.
  q().QueueText = u"schovane";
  EngineTick(engine_);
  // The one cut counted is the "jedna" that Say made before the reset.
  EXPECT_EQ(q().CutCount, 1u);
  q().QueueText.clear();

  voice().SayLater(u"ctyri pet");
  EXPECT_FALSE(q().StopFlag);
  speakToTheEnd();
  EXPECT_EQ(cuts_, (std::vector<std::string>{"jedna", "ctyri", "pet"}));
}

// Flowing: nothing of speech that Say replaced, Reset dropped or a stop ended is joined onto
// the next text, and its phrase starts afresh.
TEST_F(StartedEngine, SayResetAndAStopForgetTheHeldTailAndThePhrase) {
  q().Flow = true;
  // Imitates a stop in mid-phrase: samples held for joining, letters counted and the phrase still
  // open.
  const auto holdSomething = [this] {
    engine_.renderer.HeldTail = {1, 2, 3, 0};
    q().PhraseLetters = 7;
    q().WordClosesPhrase = false;
  };
  holdSomething();
  voice().Say(u"jedna dva");
  EXPECT_EQ(engine_.renderer.HeldTail, SampleSeq{0});
  EXPECT_EQ(q().PhraseLetters, 0);
  holdSomething();
  voice().Reset();
  EXPECT_EQ(engine_.renderer.HeldTail, SampleSeq{0});
  EXPECT_EQ(q().PhraseLetters, 0);
  holdSomething();
  // With no pass between the stop and the call, SayLater itself has to drop the held tail.
  q().StopFlag = true;  // a stop with no pass since
  voice().SayLater(u"tri");
  EXPECT_EQ(engine_.renderer.HeldTail, SampleSeq{0});
  EXPECT_TRUE(q().WordClosesPhrase);
  speakToTheEnd();
  EXPECT_EQ(engine_.renderer.HeldTail, SampleSeq{0});
}

TEST_F(StartedEngine, SayOfEmptyTextStopsButLeavesTheQueueOpen) {
  voice().Say(u"jedna dva tri");
  voice().Say(u"");
  EXPECT_TRUE(q().QueueText.empty());
  EXPECT_TRUE(q().QueueWord.empty());
  EXPECT_FALSE(q().StopFlag);
  voice().SayLater(u"ctyri");
  speakToTheEnd();
  EXPECT_EQ(cuts_, (std::vector<std::string>{"jedna", "ctyri"}));
}

TEST_F(StartedEngine, TheTickRunsOnlyWhenTheThreadDispatches) {
  voice().Say(u"jedna dva tri");
  ASSERT_EQ(q().CutCount, 1u);
  std::this_thread::sleep_for(160ms);  // three periods without dispatching
  EXPECT_EQ(q().CutCount, 1u);
  EXPECT_EQ(q().QueueWord, u"jedna");

  platform::loop::runFor(10s, [this] { return q().CutCount >= 2; });
  // Exactly 2, because a pass cuts at most one word and the loop ends as soon as the condition
  // holds.
  EXPECT_EQ(q().CutCount, 2u);
  EXPECT_EQ(cuts_, (std::vector<std::string>{"jedna", "dva"}));
}

TEST_F(StartedEngine, PassesRunTheStagesInOrderAndSwallowFailures) {
  std::vector<std::string> seen;
  // Replaces the fixture's observer, so cuts_ is not filled in this test.
  engine_.stageObserver = [&](const Engine&, std::string_view stage) {
    seen.emplace_back(stage);
    // Thrown after the name is recorded; "cut" must still follow in both passes.
    if (stage == "synthesise") throw std::runtime_error("observer failing");
  };
  EngineTick(engine_);
  SpeakEvent(engine_);
  EXPECT_EQ(seen, (std::vector<std::string>{"submit", "synthesise", "cut", "submit", "synthesise",
                                            "cut"}));

  // A stage that throws ends only itself.
  static int ran = 0;
  // A static can be used by a lambda without a capture, but it keeps its value when the test is
  // repeated in one process.
  ran = 0;
  const std::array<PipelineStage, 3> stages{{
      {"a", [](Engine&) { throw std::runtime_error("stage failing"); }},
      {"b", [](Engine&) { ++ran; }},
      {"c", [](Engine& e) { e.queue.QueueWord = u"done"; }},
  }};
  seen.clear();
  RunPass(engine_, stages);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(q().QueueWord, u"done");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(StartedEngine, DestroyingTheVoiceStopsTheTick) {
  voice().Say(u"jedna dva tri");
  engine_.GlobalVoice.reset();
  EXPECT_TRUE(q().StopFlag);
  EXPECT_TRUE(isEmptySequence(q().PendingSamples));
  // A set StopFlag or a waiting word would each block cutting and so hide a tick that was still
  // running.
  q().StopFlag = false;
  q().QueueWord.clear();
  const auto before = q().CutCount;
  platform::loop::runFor(160ms);
  EXPECT_EQ(q().CutCount, before);
}

// The queue holds at most 32,767 characters; beyond that text is dropped, never the engine.
TEST_F(StartedEngine, TextBeyondTheCapacityIsDroppedAndTheQueueStillDrains) {
  std::u16string many;
  while (many.size() < 40000) many += u"slovo ";
  voice().Say(many);
  // 32,767 is 5,461 times "slovo " plus one character, so the kept text ends in a lone "s".
  ASSERT_EQ(q().QueueText.size(), kQueueCapacity);
  EXPECT_EQ(q().QueueWord, u"slovo");

  // Full but partly cut: what is already cut makes room for more.
  voice().SayLater(u"navic");
  // The six characters already read, "slovo ", are removed and the five of "navic" added, which
  // joins them to that last "s".
  EXPECT_EQ(q().QueueText.size(), kQueueCapacity - 6 + 5);
  EXPECT_EQ(q().QueueText.substr(q().QueueText.size() - 8), u"o snavic");

  std::vector<std::u16string> words;
  for (int guard = 0; guard < 10000 && !q().QueueText.empty(); ++guard) {
    // Takes the word away as synthesis would; CutNextWord does nothing while one is waiting.
    q().QueueWord.clear();
    CutNextWord(engine_);
    if (!q().QueueWord.empty()) words.push_back(q().QueueWord);
  }
  EXPECT_TRUE(q().QueueText.empty());
  EXPECT_EQ(q().ReadPos, 1);
  // 5,461 words: Say already took the first "slovo", leaving 5,460 of them and "snavic".
  ASSERT_EQ(words.size(), kQueueCapacity / 6);
  EXPECT_EQ(words.back(), u"snavic");

  // Full and nothing cut yet: the rest of the new text is dropped.
  voice().Reset();
  voice().SayLater(std::u16string(40000, u'a'));
  EXPECT_EQ(q().QueueText.size(), kQueueCapacity);
  voice().SayLater(u"b");
  // Nothing has been read yet, so there is no cut text to remove and "b" finds no room.
  EXPECT_EQ(q().QueueText, std::u16string(kQueueCapacity, u'a'));

  // A surrogate pair is never split at the limit.
  std::u16string pair(kQueueCapacity - 1, u'a');
  // The emoji needs two code units and only one is free, so both are dropped and the text stays
  // one short of the capacity.
  pair += u"😀";
  voice().Say(pair);
  EXPECT_EQ(q().QueueWord, std::u16string(kQueueCapacity - 1, u'a'));
}

}  // namespace
}  // namespace mluvix
