// SPDX-License-Identifier: GPL-3.0-or-later
// The owner device: buffers go to the sink the host program registered, in order, no more
// than the sink's lead ahead of real time, and a reset drops what has not gone yet.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop/Loop.h"
#include "platform/waveout/WaveOut.h"

namespace wo = platform::waveout;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A sink that records what it was handed and when.
struct Sink {
  std::mutex mu;
  std::vector<std::string> played;
  std::vector<Clock::time_point> at;

  wo::OwnerSink make(std::chrono::milliseconds lead) {
    return wo::OwnerSink{[this](const char* data, std::uint32_t bytes, const wo::WaveFormat&) {
                           std::lock_guard lock(mu);
                           played.emplace_back(data, bytes);
                           at.push_back(Clock::now());
                         },
                         lead};
  }
  std::size_t count() {
    std::lock_guard lock(mu);
    return played.size();
  }
};

// Five buffers of 0.1 s each (4,410 bytes at 22,050 16-bit samples a second), each filled with
// its own byte.
struct Buffers {
  std::array<std::string, 5> blocks;
  std::array<wo::WaveHeader, 5> headers;
  platform::loop::MessageTarget window;
  std::size_t notices = 0;
  wo::DeviceHandle handle = 0;

  Buffers() {
    window.setWindowProc(
        [this](platform::loop::MessageTarget&, std::uint32_t m, std::uintptr_t, std::intptr_t) {
          if (m == wo::MM_WOM_DONE) ++notices;
          return std::intptr_t{0};
        });
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      blocks[i].assign(4410, static_cast<char>('a' + i));
      headers[i].data = blocks[i].data();
      headers[i].bufferLength = 4410;
    }
  }
  wo::Result open(const std::string& key, wo::Pace pace) {
    wo::Notify n;
    n.target = window.poster();
    return wo::open(&handle, {std::string(wo::kOwnerPrefix) + key, pace}, wo::WaveFormat{}, n);
  }
  void writeAll() {
    for (auto& h : headers) {
      ASSERT_EQ(wo::prepareHeader(handle, &h), wo::MMSYSERR_NOERROR);
      ASSERT_EQ(wo::write(handle, &h), wo::MMSYSERR_NOERROR);
    }
  }
  void finish() {
    platform::loop::runFor(5s, [&] { return notices == headers.size(); });
    for (auto& h : headers) wo::unprepareHeader(handle, &h);
    EXPECT_EQ(wo::close(handle), wo::MMSYSERR_NOERROR);
  }
};

TEST(OwnerDevice, NeedsASinkUnderItsKey) {
  wo::DeviceHandle handle = 0;
  const wo::Result r = wo::open(&handle, {"owner:nobody", wo::Pace::Fast}, wo::WaveFormat{}, {});
  EXPECT_EQ(r, wo::MMSYSERR_NODRIVER);
  EXPECT_EQ(handle, 0u);
  EXPECT_NE(wo::errorText(r).find("nobody"), std::string::npos);
}

TEST(OwnerDevice, HandsOverEveryBufferInOrderAndResetDropsTheRest) {
  Sink sink;
  wo::setOwnerSink("held", sink.make(200ms));
  Buffers b;
  ASSERT_EQ(b.open("held", wo::Pace::Held), wo::MMSYSERR_NOERROR);
  b.writeAll();
  EXPECT_EQ(wo::stepDevice(b.handle, 2), 2);
  EXPECT_EQ(sink.count(), 2u);
  ASSERT_EQ(wo::reset(b.handle), wo::MMSYSERR_NOERROR);
  for (auto& h : b.headers) EXPECT_FALSE(h.inQueue());
  // Nothing written before the reset goes to the sink after it.
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(sink.count(), 2u);
  EXPECT_EQ(sink.played[0], b.blocks[0]);
  EXPECT_EQ(sink.played[1], b.blocks[1]);
  b.finish();
  wo::setOwnerSink("held", {});
}

TEST(OwnerDevice, RunsNoMoreThanTheLeadAheadOfRealTime) {
  Sink sink;
  wo::setOwnerSink("paced", sink.make(200ms));
  Buffers b;
  const auto start = Clock::now();
  ASSERT_EQ(b.open("paced", wo::Pace::RealTime), wo::MMSYSERR_NOERROR);
  b.writeAll();
  b.finish();
  ASSERT_EQ(sink.count(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sink.played[i], b.blocks[i]);
    // Buffer i may go once i × 0.1 s less the 0.2 s lead have passed, and not before.
    const auto earliest = start + std::chrono::milliseconds(100 * static_cast<int>(i)) - 200ms;
    EXPECT_GE(sink.at[i] + 5ms, earliest) << i;
  }
  // Only lower bounds: how soon a buffer goes on a busy machine is the benchmark's business.
  EXPECT_GE(sink.at[4] - start, 190ms);
  wo::setOwnerSink("paced", {});
}

}  // namespace
