// SPDX-License-Identifier: GPL-3.0-or-later
// An engine with only its audio output set up: tests put a rendered word into PendingSamples
// themselves and drive the submit step and the wave window.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "platform/loop/Loop.h"

namespace mluvix::testing {

inline std::filesystem::path scratchFile(const std::string& name) {
  // One folder a process: test cases run in parallel processes.
  auto dir = std::filesystem::path(MLUVIX_BINARY_DIR) / "tests" / "scratch" /
             ("audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto p = dir / name;
  std::filesystem::remove_all(p);
  return p;
}

inline std::vector<char> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data chunk of a capture file (its 44-byte header stripped).
inline std::vector<char> capturedBytes(const std::filesystem::path& p) {
  auto all = readFile(p);
  if (all.size() < 44) return {};
  return {all.begin() + 44, all.end()};
}

// A word of n samples, every sample different from its neighbours, as a sample sequence.
inline SampleSeq word(std::int32_t n, int seed = 1) {
  SampleSeq s(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t i = 0; i < n; ++i)
    s[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>((i * 37 + seed * 1009) % 65536 - 32768);
  return s;
}

inline std::vector<char> bytesOf(const std::vector<SampleSeq>& words) {
  std::vector<char> out;
  for (const SampleSeq& w : words) {
    const char* p = reinterpret_cast<const char*>(w.data());
    out.insert(out.end(), p, p + 2 * upperBound(w));
  }
  return out;
}

class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAudioOutput(engine_);
    HookWaveWindow(engine_);
  }
  void TearDown() override { UnhookWaveWindow(engine_); }

  // The capture device at the given pace, writing to a fresh file.
  void captureTo(const std::string& name, platform::waveout::Pace pace) {
    capture_ = scratchFile(name);
    SelectAudioDevice(engine_, "wav:" + capture_.string(), false);
    engine_.audio.Device.pace = pace;
  }

  // Handles every notice that is ready.
  void drain() {
    while (platform::loop::dispatchPending()) {
    }
  }
  // Held pace: lets n queued buffers play and handles their notices.
  void play(int n) {
    EXPECT_EQ(platform::waveout::stepDevice(engine_.audio.DeviceHandle, n), n);
    drain();
  }
  void submit(SampleSeq samples) {
    engine_.queue.PendingSamples = std::move(samples);
    SubmitWord(engine_);
  }
  // Real or fast pace: dispatches until the device is closed and speech has ended.
  void runToIdle() {
    platform::loop::runFor(std::chrono::seconds(20), [&] {
      return engine_.audio.DeviceHandle == 0 && !engine_.queue.Speaking;
    });
    ASSERT_EQ(engine_.audio.DeviceHandle, 0u);
  }

  const OutputBuffer& buffer(int number) const { return engine_.audio.OutputBuffers[number - 1]; }
  bool queued(int number) const { return buffer(number).header.inQueue(); }
  std::uint32_t length(int number) const { return buffer(number).header.bufferLength; }

  Engine engine_;
  std::filesystem::path capture_;
};

}  // namespace mluvix::testing
