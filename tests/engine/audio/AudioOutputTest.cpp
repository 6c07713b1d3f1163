// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output through the capture device. At the held pace a buffer plays only when the
// test lets it, so the order of notices, writes and closes is checked exactly; at the fast
// pace the whole stream runs as the device returns buffers.
#include <stdlib.h>

#include <algorithm>
#include <thread>

#include "platform/profile/Profile.h"
#include "platform/text/Text.h"
#include "tests/engine/audio/AudioFixture.h"

namespace mluvix::testing {
namespace {

using platform::waveout::Pace;
using namespace std::chrono_literals;

std::vector<std::string> traceEvents(const std::filesystem::path& file) {
  std::vector<std::string> events;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto a = line.find('\t');
    auto b = line.find('\t', a + 1);
    std::string event = line.substr(a + 1, b - a - 1);
    if (event != "trace") events.push_back(event);  // the line that opens the trace
  }
  return events;
}

class AudioOutput : public AudioFixture {};

TEST_F(AudioOutput, SetUpGivesTheDeviceFormatAndFiveBuffersOfATenthOfASecond) {
  const auto& f = engine_.audio.WaveFormat;
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samplesPerSec, 22050u);
  EXPECT_EQ(f.avgBytesPerSec, 44100u);
  EXPECT_EQ(f.blockAlign, 2);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(engine_.audio.BufferSize, 4410);
  for (int b = 1; b <= 5; ++b) EXPECT_EQ(buffer(b).block.size(), 4410u);
}

// 3,000 samples: 4,410 then 1,590 bytes. Speaking stays true until the second buffer is back.
TEST_F(AudioOutput, WordOfThreeThousandSamplesPlaysInTwoBuffersAndSpeakingLastsUntilHeard) {
  const auto trace = scratchFile("trace.txt");
  engine_.trace.open(trace.string());
  captureTo("3000.wav", Pace::Held);
  const SampleSeq w = word(3000);
  submit(w);
  EXPECT_TRUE(engine_.queue.Speaking);
  EXPECT_TRUE(isEmptySequence(engine_.queue.PendingSamples));
  EXPECT_EQ(engine_.audio.QueuedBytes, 6000);
  ASSERT_NE(engine_.audio.DeviceHandle, 0u);

  drain();  // the five posted start-up notices
  EXPECT_TRUE(queued(1));
  EXPECT_EQ(length(1), 4410u);
  EXPECT_TRUE(queued(2));
  EXPECT_EQ(length(2), 1590u);
  for (int b = 3; b <= 5; ++b) {
    EXPECT_FALSE(queued(b));
    EXPECT_EQ(buffer(b).header.flags & platform::waveout::WHDR_PREPARED, 0u) << b;
  }
  EXPECT_FALSE(engine_.audio.Streaming);
  EXPECT_EQ(engine_.audio.SentBytes, 6000);
  EXPECT_TRUE(engine_.queue.Speaking);

  play(1);
  EXPECT_TRUE(engine_.queue.Speaking);  // the last 1,590 bytes are still playing
  EXPECT_NE(engine_.audio.DeviceHandle, 0u);
  play(1);
  EXPECT_FALSE(engine_.queue.Speaking);
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));

  engine_.trace.close();
  EXPECT_EQ(traceEvents(trace),
            (std::vector<std::string>{"open", "end", "close", "speaking-cleared"}));
}

struct ShortWord {
  std::int32_t samples;
  std::vector<std::uint32_t> lengths;  // of the buffers written, in order
};

// The mended end of speech: true until the last written buffer has returned, however short.
TEST_F(AudioOutput, SpeakingStaysTrueUntilTheLastBufferReturns) {
  const ShortWord cases[] = {
      {1, {2}},          {100, {200}},
      {2205, {4410}},  // exactly one buffer: remaining is not greater than BufferSize
      {2206, {4410, 2}}, {11025, {4410, 4410, 4410, 4410, 4410}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    captureTo("short" + std::to_string(n++) + ".wav", Pace::Held);
    const SampleSeq w = word(c.samples);
    submit(w);
    drain();
    EXPECT_FALSE(engine_.audio.Streaming);
    for (std::size_t i = 0; i < 5; ++i) {
      const int b = static_cast<int>(i) + 1;
      EXPECT_EQ(queued(b), i < c.lengths.size()) << b;
      if (i < c.lengths.size()) {
        EXPECT_EQ(length(b), c.lengths[i]) << b;
      }
    }
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      EXPECT_TRUE(engine_.queue.Speaking) << "before buffer " << i + 1 << " returned";
      play(1);
    }
    EXPECT_FALSE(engine_.queue.Speaking);
    EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
    EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
  }
}

TEST_F(AudioOutput, StreamsEveryByteOfAWordInOrder) {
  for (std::int32_t samples : {1, 2205, 2206, 11025, 11026, 40000}) {
    SCOPED_TRACE(samples);
    captureTo("fast" + std::to_string(samples) + ".wav", Pace::Fast);
    const SampleSeq w = word(samples, samples);
    submit(w);
    runToIdle();
    EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
  }
}

// A file device runs dry after every word, before the next one is rendered. While more speech
// is coming its buffers wait, and the next word goes on through the same device; when nothing
// more comes, the waiting stream closes.
TEST_F(AudioOutput, AFileDeviceStaysOpenWhileMoreSpeechIsComing) {
  const auto waiting = [&] {
    for (const OutputBuffer& b : engine_.audio.OutputBuffers)
      if (b.awaitingNotice || b.header.inQueue()) return false;
    return !engine_.audio.Streaming;
  };
  for (const bool endsWithAnEmptyWord : {false, true}) {
    SCOPED_TRACE(endsWithAnEmptyWord);
    captureTo(endsWithAnEmptyWord ? "open-empty.wav" : "open.wav", Pace::Fast);
    const std::uint32_t opened = engine_.audio.StreamsOpened;
    const std::vector<SampleSeq> words{word(3000, 1), word(10000, 2), word(1, 3), word(7000, 4)};
    engine_.queue.QueueWord = u"dál";  // a word cut and not yet rendered
    for (std::size_t k = 0; k < words.size(); ++k) {
      const bool last = k + 1 == words.size() && !endsWithAnEmptyWord;
      if (last) engine_.queue.QueueWord.clear();
      submit(words[k]);
      platform::loop::runFor(5s, waiting);
      ASSERT_TRUE(waiting());
      if (last) break;
      EXPECT_NE(engine_.audio.DeviceHandle, 0u) << k;
      EXPECT_TRUE(engine_.queue.Speaking) << k;
    }
    if (endsWithAnEmptyWord) {
      engine_.queue.QueueWord.clear();  // the last word rendered to nothing
      SubmitWord(engine_);
    }
    runToIdle();
    EXPECT_FALSE(engine_.queue.Speaking);
    EXPECT_EQ(engine_.audio.StreamsOpened, opened + 1);
    EXPECT_EQ(capturedBytes(capture_), bytesOf(words));
  }
}

TEST_F(AudioOutput, EmptyPendingSamplesOrAStoppedQueueOpenNothing) {
  captureTo("nothing.wav", Pace::Held);
  submit(SampleSeq{0});
  EXPECT_FALSE(engine_.queue.Speaking);
  engine_.queue.StopFlag = true;
  submit(word(100));
  EXPECT_FALSE(engine_.queue.Speaking);
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  EXPECT_EQ(engine_.audio.StreamsOpened, 0u);
}

// The second word is rendered while the first still streams: it joins the stream when the
// first's last bytes are handed out, and the device stays open.
TEST_F(AudioOutput, NextWordIsAppendedWithoutReopeningTheDevice) {
  captureTo("two.wav", Pace::Held);
  const SampleSeq first = word(5000, 1), second = word(5000, 2);
  submit(first);
  const auto handle = engine_.audio.DeviceHandle;
  engine_.queue.PendingSamples = second;  // rendered by the next tick
  drain();
  // Buffers 1 and 2 are full, buffer 3 takes the first word's last 1,180 bytes, the second
  // word is appended there and buffers 4 and 5 go on with it.
  EXPECT_EQ(length(3), 1180u);
  EXPECT_EQ(length(4), 4410u);
  EXPECT_EQ(length(5), 4410u);
  EXPECT_TRUE(engine_.audio.Streaming);
  EXPECT_EQ(engine_.audio.QueuedBytes, 20000);
  EXPECT_EQ(engine_.audio.SentBytes, 4410 * 4 + 1180);
  EXPECT_TRUE(isEmptySequence(engine_.queue.PendingSamples));

  while (engine_.audio.DeviceHandle != 0) {
    EXPECT_EQ(engine_.audio.DeviceHandle, handle);
    play(1);
  }
  EXPECT_EQ(engine_.audio.StreamsOpened, 1u);
  EXPECT_EQ(engine_.audio.StreamEnds, 1u);
  EXPECT_FALSE(engine_.queue.Speaking);
  EXPECT_EQ(capturedBytes(capture_), bytesOf({first, second}));
}

// Say during playback: the stop resets the device, the returned buffers close it, and the new
// text's first word starts on a later submit step with a fresh device.
TEST_F(AudioOutput, StopDuringPlaybackResetsAndClosesThenTheNextWordStartsAfresh) {
  captureTo("stop.wav", Pace::Held);
  const SampleSeq first = word(20000, 1), next = word(1000, 2);
  submit(first);
  drain();
  play(2);  // two buffers heard, three more queued
  engine_.queue.QueueText = u"zbytek textu";
  StopPlayback(engine_);
  EXPECT_TRUE(engine_.queue.StopFlag);
  EXPECT_FALSE(engine_.queue.Speaking);
  EXPECT_FALSE(engine_.audio.Streaming);
  EXPECT_TRUE(engine_.queue.QueueText.empty());
  EXPECT_EQ(engine_.queue.ReadPos, 1);
  EXPECT_FALSE(AnyBufferQueued(engine_));  // the reset returned them at once
  EXPECT_NE(engine_.audio.DeviceHandle, 0u);

  // Say clears the stop; the next word is rendered, but the device is still open until the
  // returned buffers' notices are handled.
  engine_.queue.StopFlag = false;
  drain();
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  submit(next);
  EXPECT_EQ(engine_.audio.StreamsOpened, 2u);
  drain();
  play(1);
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  std::vector<char> expected = bytesOf({first});
  expected.resize(2 * 4410);
  const auto nextBytes = bytesOf({next});
  expected.insert(expected.end(), nextBytes.begin(), nextBytes.end());
  EXPECT_EQ(capturedBytes(capture_), expected);
}

TEST_F(AudioOutput, ABufferStillQueuedFromAPreviousStreamHoldsBackTheNextWord) {
  captureTo("queued.wav", Pace::Held);
  submit(word(3000, 1));
  drain();
  engine_.queue.Speaking = false;  // as after the stream's end, with a buffer still at the device
  const SampleSeq next = word(500, 2);
  submit(next);
  EXPECT_EQ(engine_.audio.StreamsOpened, 1u);
  EXPECT_EQ(engine_.queue.PendingSamples, next);  // waits, untouched
  play(2);
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  SubmitWord(engine_);
  EXPECT_EQ(engine_.audio.StreamsOpened, 2u);
  EXPECT_TRUE(engine_.queue.Speaking);
}

// A device that cannot be opened: the word is dropped, Speaking cleared, the error text kept;
// the next word tries the device again.
TEST_F(AudioOutput, OpenFailureDropsTheWordAndTheEngineGoesOn) {
  SelectAudioDevice(engine_, "wav:/nonexistent-folder/out.wav", false);
  submit(word(1000));
  EXPECT_FALSE(engine_.queue.Speaking);
  EXPECT_TRUE(isEmptySequence(engine_.queue.PendingSamples));
  EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  EXPECT_NE(DeviceErrorText(engine_).find("/nonexistent-folder/out.wav"), std::string::npos);
  EXPECT_NE(engine_.audio.LastDeviceResult, 0u);

  captureTo("after-failure.wav", Pace::Fast);
  const SampleSeq w = word(1000, 3);
  submit(w);
  EXPECT_TRUE(engine_.queue.Speaking);
  runToIdle();
  EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
}

struct WatchdogCase {
  const char* what;
  bool closeBehindTheEngine;  // every write then fails: the device accepts no buffer
  std::chrono::milliseconds silentFor;
  bool fires;
};

TEST_F(AudioOutput, WatchdogEndsAStreamWhoseDeviceSendsNoNotice) {
  const WatchdogCase cases[] = {
      {"no buffer accepted, 0.9 s", true, 900ms, false},
      {"no buffer accepted, 1.1 s", true, 1100ms, true},
      // Five buffers (0.5 s) held at the device: a second beyond them.
      {"buffers held, 1.4 s", false, 1400ms, false},
      {"buffers held, 1.6 s", false, 1600ms, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    captureTo("watchdog" + std::to_string(n++) + ".wav", Pace::Held);
    submit(word(20000));
    if (c.closeBehindTheEngine) {
      // The submit step has written the first buffers already: the reset gives them back, and
      // every later write fails.
      platform::waveout::reset(engine_.audio.DeviceHandle);
      ASSERT_EQ(platform::waveout::close(engine_.audio.DeviceHandle), 0u);
    }
    drain();
    const auto firings = engine_.audio.WatchdogFirings;
    engine_.audio.LastNotice = std::chrono::steady_clock::now() - c.silentFor;
    SubmitWord(engine_);
    EXPECT_EQ(engine_.audio.WatchdogFirings - firings, c.fires ? 1u : 0u);
    EXPECT_EQ(engine_.queue.Speaking, !c.fires);
    if (c.fires) {
      EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
      EXPECT_FALSE(AnyBufferQueued(engine_));
    } else {
      engine_.audio.LastNotice = std::chrono::steady_clock::now() - 10s;
      SubmitWord(engine_);  // end it for the next case
    }
    EXPECT_FALSE(engine_.queue.Speaking);
    drain();  // notices of buffers the reset returned are leftovers now
    EXPECT_EQ(engine_.audio.DeviceHandle, 0u);
  }
  // Responsive afterwards: a new word plays.
  captureTo("after-watchdog.wav", Pace::Fast);
  const SampleSeq w = word(3000, 4);
  submit(w);
  runToIdle();
  EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
}

TEST_F(AudioOutput, RealTimePaceTakesAsLongAsTheSound) {
  captureTo("realtime.wav", Pace::RealTime);
  const SampleSeq w = word(6615);  // 0.3 s
  const auto start = std::chrono::steady_clock::now();
  submit(w);
  EXPECT_TRUE(engine_.queue.Speaking);
  runToIdle();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 299ms);
  EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
}

// Starved on purpose: the engine thread handles no notice while the device plays its five
// buffers out, so the next buffer comes after the device ran dry. The stream still plays every
// byte; the underrun is counted and traced. The same stream served in time counts none.
TEST_F(AudioOutput, AStreamLeftWithoutBuffersCountsAnUnderrunAndTracesIt) {
  const auto trace = scratchFile("underrun-trace.txt");
  engine_.trace.open(trace.string());
  for (const bool starve : {false, true}) {
    SCOPED_TRACE(starve ? "starved" : "served in time");
    captureTo(starve ? "starved.wav" : "served.wav", Pace::RealTime);
    const auto before = engine_.audio.Underruns;
    const SampleSeq w = word(15000);  // 0.68 s: five buffers and a bit
    submit(w);
    if (starve) std::this_thread::sleep_for(650ms);
    runToIdle();
    EXPECT_EQ(engine_.audio.Underruns - before, starve ? 1u : 0u);
    EXPECT_EQ(capturedBytes(capture_), bytesOf({w}));
  }
  engine_.trace.close();
  const auto events = traceEvents(trace);
  EXPECT_EQ(std::count(events.begin(), events.end(), "underrun"), 1);
}

TEST_F(AudioOutput, MessagesChainToThePreviousWindowProcedure) {
  std::vector<std::uint32_t> seen;
  UnhookWaveWindow(engine_);
  engine_.audio.WaveWindow = std::make_unique<platform::loop::MessageTarget>();
  engine_.audio.WaveWindow->setWindowProc(
      [&](platform::loop::MessageTarget&, std::uint32_t m, std::uintptr_t, std::intptr_t) {
        seen.push_back(m);
        return std::intptr_t{7};
      });
  HookWaveWindow(engine_);
  EXPECT_EQ(engine_.audio.WaveWindow->send(0x400, 0, 0), 7);
  EXPECT_EQ(engine_.audio.WaveWindow->send(platform::waveout::MM_WOM_DONE, 0, 12345), 7);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x400, platform::waveout::MM_WOM_DONE}));
}

TEST(AudioDeviceChoice, ExplicitThenEnvironmentThenSettingsFileThenAlsaDefault) {
  const auto folder = scratchFile("choice.d");
  std::filesystem::create_directories(folder / "config" / "mluvix");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = config ? config : "";
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  Engine engine;
  engine.EnginePath = folder / "lib";  // the system's settings lie in folder/etc/mluvix
  std::filesystem::create_directories(folder / "etc" / "mluvix");
  struct Case {
    const char* explicitName;
    const char* environment;
    const char* settings;      // the system's file in the engine's prefix
    const char* userSettings;  // the user's own file, read over it
    const char* expected;
  };
  const Case cases[] = {
      {"", nullptr, nullptr, nullptr, "default"},
      {"", nullptr, "hw:1,0", nullptr, "hw:1,0"},
      {"", nullptr, "hw:1,0", "wav:/tmp/mine.wav", "wav:/tmp/mine.wav"},
      {"", "null", "hw:1,0", "hw:2,0", "null"},
      {"wav:/tmp/x.wav", "null", "hw:1,0", "hw:2,0", "wav:/tmp/x.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.environment)
      setenv("MLUVIX_AUDIO_DEVICE", c.environment, 1);
    else
      unsetenv("MLUVIX_AUDIO_DEVICE");
    const std::pair<const char*, std::filesystem::path> files[] = {
        {c.settings, folder / "etc/mluvix/vetra.ini"},
        {c.userSettings, folder / "config/mluvix/vetra.ini"}};
    for (const auto& [value, file] : files) {
      std::filesystem::remove(file);
      if (value) {
        ASSERT_TRUE(platform::profile::writeString(file, u"Audio", u"Device",
                                                   platform::text::fromUtf8(value)));
      }
    }
    // The settings are read once, when the engine starts.
    const SettingsFiles settings = SettingsFilesFor(engine.EnginePath);
    engine.GlobalSettings.Init(settings.user.string(), "", settings.system.string());
    SelectAudioDevice(engine, c.explicitName, false);
    EXPECT_EQ(ConfiguredAudioDevice(engine), c.expected);
  }
  setenv("MLUVIX_AUDIO_DEVICE", "null", 1);
  setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

}  // namespace
}  // namespace mluvix::testing
