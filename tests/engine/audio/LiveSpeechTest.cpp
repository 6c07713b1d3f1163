// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output of a started engine speaking real words with the default voice (the build
// makes it; the tests skip themselves without it): stops at random moments at real-time pace,
// the first word's start whatever follows it, and long words rendered in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "engine/frontend/WordUnits.h"
#include "engine/queue/LipsVoice.h"
#include "engine/queue/Pipeline.h"
#include "engine/queue/WordPieces.h"
#include "engine/startup/Startup.h"
#include "engine/synth/Renderer.h"
#include "platform/text/Text.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/ScratchFolder.h"

namespace mluvix::testing {
namespace {

using platform::waveout::Pace;
using namespace std::chrono_literals;

const char16_t* const kLongText =
    u"Byl pozdní večer, první máj, večerní máj, byl lásky čas. Hrdliččin zval ku lásce hlas, "
    u"kde borový zaváněl háj.";
const char16_t* const kNewText = u"Ahoj.";

class LiveSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto lib = std::filesystem::path(MLUVIX_BINARY_DIR) / "share" / "mluvix";
    if (!std::filesystem::exists(lib / "Male.vce")) GTEST_SKIP() << "no default voice in " << lib;
    folder_ = makeScratchFolder("mluvix-live");
    for (const char* f : {"Male.idx", "Male.vce"})
      std::filesystem::create_symlink(lib / f, folder_ / f);
    StartEngine(engine_, folder_);
    ASSERT_NE(engine_.GlobalVoice, nullptr);
  }
  void TearDown() override {
    if (engine_.phase == EnginePhase::Running) ShutdownEngine(engine_);
    if (!folder_.empty()) removeScratchFolder(folder_);
  }

  LipsVoice& voice() { return *engine_.GlobalVoice; }
  bool idle() const {
    return engine_.queue.QueueText.empty() && engine_.queue.QueueWord.empty() &&
           isEmptySequence(engine_.queue.PendingSamples) && !engine_.queue.Speaking &&
           engine_.audio.DeviceHandle == 0;
  }
  void runToIdle() {
    platform::loop::runFor(30s, [&] { return idle(); });
    ASSERT_TRUE(idle());
  }
  // The bytes the engine sends for a text, spoken alone as fast as the device takes them.
  std::vector<char> reference(const char16_t* text) {
    const auto file = folder_ / ("reference" + std::to_string(++references_) + ".wav");
    SelectAudioDevice(engine_, "wav:" + file.string(), true);
    voice().Say(text);
    runToIdle();
    return capturedBytes(file);
  }
  void captureRealTime(const std::string& name) {
    capture_ = folder_ / name;
    SelectAudioDevice(engine_, "wav:" + capture_.string(), false);
  }
  std::size_t capturedSize() const {
    std::error_code ec;  // no file yet: nothing has been played
    const auto size = std::filesystem::file_size(capture_, ec);
    return ec || size < 44 ? 0 : size - 44;
  }

  void checkStops(bool bySay);
  void checkFirstWord();

  Engine engine_;
  std::filesystem::path folder_, capture_;
  int references_ = 0;
};

// Stops at random moments, at real-time pace: what reached the device before the stop is the
// start of the old text, and once the stop has returned nothing more of it does. bySay: a new
// Say replaces the speech (and its own text follows at once) instead of Reset.
void LiveSpeech::checkStops(bool bySay) {
  const auto old = reference(kLongText);
  const auto fresh = bySay ? reference(kNewText) : std::vector<char>{};
  std::mt19937 random(bySay ? 2 : 1);
  std::uniform_int_distribution<int> moment(0, 700);
  std::vector<int> moments{0, 60, 130};  // at once, and in the first buffers
  for (int i = 0; i < 4; ++i) moments.push_back(moment(random));
  for (std::size_t round = 0; round < moments.size(); ++round) {
    const int afterMs = moments[round];
    SCOPED_TRACE(std::to_string(afterMs) + " ms");
    captureRealTime("stop" + std::to_string(round) + ".wav");  // a file of its own
    voice().Say(kLongText);
    platform::loop::runFor(std::chrono::milliseconds(afterMs));
    if (bySay)
      voice().Say(kNewText);
    else
      voice().Reset();
    const std::size_t atStop = capturedSize();
    if (bySay)
      runToIdle();
    else
      platform::loop::runFor(150ms);  // more than a buffer's time: a late one would show
    const std::vector<char> got = capturedBytes(capture_);
    ASSERT_LE(atStop, old.size());
    ASSERT_GE(got.size(), atStop);
    EXPECT_TRUE(
        std::equal(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(atStop), got.begin()))
        << "what was played is the start of the old text";
    const std::vector<char> after(got.begin() + static_cast<std::ptrdiff_t>(atStop), got.end());
    EXPECT_EQ(after.size(), fresh.size()) << "bytes after the stop, " << fresh.size() << " new";
    EXPECT_TRUE(after == fresh) << "the new text follows, and only it";
    runToIdle();
  }
}

TEST_F(LiveSpeech, NothingOfTheOldTextIsPlayedOnceResetReturns) {
  checkStops(false);
}

TEST_F(LiveSpeech, ANewSayFollowsTheOldTextWithNothingOfItAfterTheStop) {
  checkStops(true);
}

// Say cuts the first word, the first tick renders it and the second submits it: its first
// buffer reaches the device in that submit step, before the same pass renders what follows,
// however long that is; and the word that follows still joins the stream.
TEST_F(LiveSpeech, TheFirstWordIsHeardWithinTwoTicksWhateverFollows) {
  checkFirstWord();
}

// Flowing speech holds back a word's end for the next word: stops, the first word's timing and
// the stream's joining behave as in the described rendering (each check in a folder of its own,
// as its capture files are named alike).
TEST_F(LiveSpeech, FlowingSpeechLeavesNothingOfTheOldTextOnceResetReturns) {
  engine_.queue.Flow = true;
  checkStops(false);
}

TEST_F(LiveSpeech, FlowingSpeechFollowedByANewSayPlaysOnlyTheNewText) {
  engine_.queue.Flow = true;
  checkStops(true);
}

TEST_F(LiveSpeech, FlowingSpeechIsHeardWithinTwoTicksWhateverFollows) {
  engine_.queue.Flow = true;
  checkFirstWord();
}

void LiveSpeech::checkFirstWord() {
  const std::u16string longWord(2000, u'a');
  const std::u16string texts[] = {
      u"Ahoj 1999999999",
      u"a " + longWord,
      u"Dobrý " + longWord,
      u"Ahoj, jak se máš?",
      u"nejneobhospodařovávatelnějšími " + longWord,
  };
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(platform::text::toUtf8(text.substr(0, 40)));
    capture_ = folder_ / "first.wav";
    SelectAudioDevice(engine_, "wav:" + capture_.string(), false);
    engine_.audio.Device.pace = Pace::Held;  // nothing plays: every write stays in view
    bool queuedBeforeSynthesis = false;
    int passes = 0;
    engine_.stageObserver = [&](const Engine& e, std::string_view stage) {
      if (stage == "submit" && passes == 2) queuedBeforeSynthesis = AnyBufferQueued(e);
    };
    voice().Say(text);
    // The ticks by hand, with no notice handled in between (the loop is not run).
    passes = 1;
    EngineTick(engine_);
    EXPECT_FALSE(AnyBufferQueued(engine_));
    passes = 2;
    EngineTick(engine_);
    EXPECT_TRUE(queuedBeforeSynthesis);
    EXPECT_GT(upperBound(engine_.queue.PendingSamples), 0) << "the next word is rendered";
    engine_.stageObserver = nullptr;

    const std::int32_t firstWordBytes = engine_.audio.QueuedBytes;
    while (platform::loop::dispatchPending()) {
    }
    if (firstWordBytes <= 5 * engine_.audio.BufferSize) {
      EXPECT_GT(engine_.audio.QueuedBytes, firstWordBytes) << "the next word joins the stream";
      EXPECT_TRUE(engine_.audio.Streaming);
    }
    voice().Reset();
    runToIdle();
  }
}

// A word of thousands of letters: no pass renders more than a piece, the pieces follow each
// other sample for sample as the whole word rendered at once, and nothing else changes.
TEST_F(LiveSpeech, ALongWordIsRenderedAPieceAPassAndSoundsAsAWhole) {
  std::u16string word;
  for (int i = 0; i < 12; ++i) word += u"Bylpozdnívečerprvnímájvečernímájbyllásky";
  const std::u16string units = WordUnitString(engine_, word, 1);
  const SampleSeq whole = RenderUnitString(engine_, units);

  std::size_t unitsThisPass = 0, most = 0;
  int passesWithUnits = 0;
  engine_.renderer.beforeUnit = [&](Engine&) { ++unitsThisPass; };
  engine_.stageObserver = [&](const Engine&, std::string_view stage) {
    if (stage != "synthesise") return;
    most = std::max(most, unitsThisPass);
    if (unitsThisPass > 0) ++passesWithUnits;
    unitsThisPass = 0;
  };
  const auto file = folder_ / "long.wav";
  SelectAudioDevice(engine_, "wav:" + file.string(), true);
  voice().Say(word + u".");
  runToIdle();
  engine_.renderer.beforeUnit = nullptr;
  engine_.stageObserver = nullptr;

  const auto tokens = static_cast<std::size_t>(std::count(units.begin(), units.end(), u' ')) + 1;
  ASSERT_GT(tokens, 3 * kMaxPieceUnits);
  EXPECT_LE(most, kMaxPieceUnits);
  EXPECT_GE(static_cast<std::size_t>(passesWithUnits), tokens / kMaxPieceUnits);
  EXPECT_EQ(capturedBytes(file), bytesOf({whole}));
}

}  // namespace
}  // namespace mluvix::testing
