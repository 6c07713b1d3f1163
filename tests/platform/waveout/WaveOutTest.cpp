// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/waveout/WaveOut.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "platform/waveout/PaceSchedule.h"

namespace wo = platform::waveout;
using namespace std::chrono_literals;

namespace {

std::filesystem::path scratch(const std::string& name) {
  auto dir = std::filesystem::path(MLUVIX_BINARY_DIR) / "tests" / "scratch" / "waveout";
  std::filesystem::create_directories(dir);
  auto p = dir / name;
  std::filesystem::remove(p);
  return p;
}

std::vector<char> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Buffers with distinct contents, and a record of the notices the device posts.
struct Rig {
  static constexpr int kBuffers = 3;
  std::array<std::vector<char>, kBuffers> blocks;
  std::array<wo::WaveHeader, kBuffers> headers;
  platform::loop::MessageTarget window;
  std::vector<std::pair<std::uintptr_t, wo::WaveHeader*>> notices;
  wo::DeviceHandle handle = 0;

  Rig() {
    window.setWindowProc(
        [this](platform::loop::MessageTarget&, std::uint32_t m, std::uintptr_t w, std::intptr_t l) {
          if (m == wo::MM_WOM_DONE) notices.emplace_back(w, reinterpret_cast<wo::WaveHeader*>(l));
          return std::intptr_t{0};
        });
    for (int i = 0; i < kBuffers; ++i) {
      blocks[i].resize(4410);
      for (std::size_t j = 0; j < blocks[i].size(); ++j)
        blocks[i][j] = static_cast<char>(i * 50 + j % 37);
      headers[i].data = blocks[i].data();
      headers[i].bufferLength = static_cast<std::uint32_t>(blocks[i].size());
    }
  }
  wo::Result open(const std::string& name, wo::Pace pace) {
    wo::Notify n;
    n.target = window.poster();
    return wo::open(&handle, {name, pace}, wo::WaveFormat{}, n);
  }
  void prepareAndWriteAll() {
    for (auto& h : headers) {
      ASSERT_EQ(wo::prepareHeader(handle, &h), wo::MMSYSERR_NOERROR);
      ASSERT_EQ(wo::write(handle, &h), wo::MMSYSERR_NOERROR);
    }
  }
  void waitForNotices(std::size_t n) {
    platform::loop::runFor(10s, [&] { return notices.size() >= n; });
    ASSERT_EQ(notices.size(), n);
  }
};

TEST(CaptureDevice, WritesEveryBytePlayedInOrderAndAppendsOnReopen) {
  const auto file = scratch("capture.wav");
  Rig rig;
  ASSERT_EQ(rig.open("wav:" + file.string(), wo::Pace::Fast), wo::MMSYSERR_NOERROR);
  rig.headers[1].bufferLength = 1590;  // a short buffer plays only its length
  rig.prepareAndWriteAll();
  rig.waitForNotices(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rig.notices[i].first, rig.handle);
    EXPECT_EQ(rig.notices[i].second, &rig.headers[i]);
    EXPECT_FALSE(rig.headers[i].inQueue());
    EXPECT_TRUE(rig.headers[i].done());
  }
  ASSERT_EQ(wo::close(rig.handle), wo::MMSYSERR_NOERROR);

  std::vector<char> expected;
  for (int i = 0; i < 3; ++i)
    expected.insert(expected.end(), rig.blocks[i].begin(),
                    rig.blocks[i].begin() + rig.headers[i].bufferLength);
  auto bytes = readFile(file);
  ASSERT_EQ(bytes.size(), 44 + expected.size());
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(le32(bytes, 4), 36 + expected.size());
  EXPECT_EQ(le32(bytes, 24), 22050u);
  EXPECT_EQ(le32(bytes, 40), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));

  // The next stream of the same process goes on in the same file.
  Rig again;
  ASSERT_EQ(again.open("wav:" + file.string(), wo::Pace::Fast), wo::MMSYSERR_NOERROR);
  ASSERT_EQ(wo::prepareHeader(again.handle, &again.headers[0]), wo::MMSYSERR_NOERROR);
  ASSERT_EQ(wo::write(again.handle, &again.headers[0]), wo::MMSYSERR_NOERROR);
  again.waitForNotices(1);
  ASSERT_EQ(wo::close(again.handle), wo::MMSYSERR_NOERROR);
  bytes = readFile(file);
  EXPECT_EQ(bytes.size(), 44 + expected.size() + 4410);
  EXPECT_EQ(le32(bytes, 40), expected.size() + 4410);
}

// The held pace lets the test decide when each buffer has played.
TEST(WaveOut, QueueFlagsUnprepareCloseAndResetFollowTheDevice) {
  Rig rig;
  ASSERT_EQ(rig.open("null", wo::Pace::Held), wo::MMSYSERR_NOERROR);
  EXPECT_EQ(wo::write(rig.handle, &rig.headers[0]), wo::WAVERR_UNPREPARED);
  rig.prepareAndWriteAll();
  for (auto& h : rig.headers) EXPECT_TRUE(h.inQueue());
  EXPECT_EQ(wo::unprepareHeader(rig.handle, &rig.headers[0]), wo::WAVERR_STILLPLAYING);
  EXPECT_EQ(wo::close(rig.handle), wo::WAVERR_STILLPLAYING);

  EXPECT_EQ(wo::stepDevice(rig.handle, 1), 1);
  EXPECT_FALSE(rig.headers[0].inQueue());
  EXPECT_TRUE(rig.headers[1].inQueue());
  rig.waitForNotices(1);

  // Reset returns the rest at once: the flags are clear when it returns, notices in order.
  EXPECT_EQ(wo::reset(rig.handle), wo::MMSYSERR_NOERROR);
  for (auto& h : rig.headers) EXPECT_FALSE(h.inQueue());
  rig.waitForNotices(3);
  EXPECT_EQ(rig.notices[1].second, &rig.headers[1]);
  EXPECT_EQ(rig.notices[2].second, &rig.headers[2]);

  for (auto& h : rig.headers) EXPECT_EQ(wo::unprepareHeader(rig.handle, &h), wo::MMSYSERR_NOERROR);
  EXPECT_EQ(wo::close(rig.handle), wo::MMSYSERR_NOERROR);
  // A repeated close, and any call on the closed handle, only returns an error code.
  EXPECT_EQ(wo::close(rig.handle), wo::MMSYSERR_INVALHANDLE);
  EXPECT_EQ(wo::write(rig.handle, &rig.headers[0]), wo::MMSYSERR_INVALHANDLE);
  EXPECT_EQ(wo::reset(rig.handle), wo::MMSYSERR_INVALHANDLE);
}

TEST(NullDevice, KeepsRealTimePace) {
  Rig rig;
  ASSERT_EQ(rig.open("null", wo::Pace::RealTime), wo::MMSYSERR_NOERROR);
  const auto start = std::chrono::steady_clock::now();
  rig.prepareAndWriteAll();
  rig.waitForNotices(3);
  // Three buffers of 0.1 s each cannot have played in less than 0.3 s.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 299ms);
  EXPECT_EQ(wo::close(rig.handle), wo::MMSYSERR_NOERROR);
}

TEST(WaveOut, CallbackNoticesComeAfterTheFlagsAreUpdated) {
  std::array<char, 100> block{};
  wo::WaveHeader h;
  h.data = block.data();
  h.bufferLength = block.size();
  std::atomic<int> calls{0};
  std::atomic<bool> inQueueSeen{false};
  wo::Notify n;
  n.callback = [&](wo::WaveHeader* done) {
    if (done->inQueue()) inQueueSeen = true;
    ++calls;
  };
  wo::DeviceHandle handle = 0;
  ASSERT_EQ(wo::open(&handle, {"null", wo::Pace::Held}, wo::WaveFormat{}, n), wo::MMSYSERR_NOERROR);
  ASSERT_EQ(wo::prepareHeader(handle, &h), wo::MMSYSERR_NOERROR);
  ASSERT_EQ(wo::write(handle, &h), wo::MMSYSERR_NOERROR);
  EXPECT_EQ(wo::stepDevice(handle, 5), 1);  // only one was queued
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(inQueueSeen.load());
  EXPECT_EQ(wo::close(handle), wo::MMSYSERR_NOERROR);
}

// A minute of 0.1 s buffers, each taken by a writer that wakes up to 20 ms late: every buffer
// still ends where the sound before it says, so the last one ends 60 s after the first began.
TEST(PaceSchedule, AMinuteOfLateWakeUpsDoesNotDrift) {
  using Clock = wo::PaceSchedule::Clock;
  Clock::time_point fake{std::chrono::hours(1)};
  wo::PaceSchedule schedule(44100, [&] { return fake; });
  const Clock::time_point origin = fake;
  std::mt19937 random(15);
  std::uniform_int_distribution<int> late(0, 20'000);  // microseconds
  Clock::time_point end{};
  for (int i = 0; i < 600; ++i) {
    end = schedule.begin(4410);
    EXPECT_EQ(end - origin, std::chrono::milliseconds(100) * (i + 1));
    fake = end + std::chrono::microseconds(late(random));  // the writer wakes late
  }
  EXPECT_LT(std::chrono::abs(end - (origin + 60s)), 1ms);
  EXPECT_EQ(end, origin + 60s);

  // Odd lengths: the end comes from the byte count, so no rounding piles up either.
  wo::PaceSchedule odd(44100, [&] { return origin; });
  for (int i = 0; i < 44100; ++i) end = odd.begin(1);
  EXPECT_EQ(end, origin + 1s);

  // A queue that ran dry starts a new schedule at the time of its next buffer.
  schedule.restart();
  fake = origin + 70s;
  EXPECT_EQ(schedule.begin(2205), origin + 70s + 50ms);

  // Behind: the buffer begun last and 0.1 s queued after it are over by 150 ms, not by 140 ms.
  fake = origin + 70s + 140ms;
  EXPECT_FALSE(schedule.behind(4410));
  fake = origin + 70s + 151ms;
  EXPECT_TRUE(schedule.behind(4410));
  schedule.restart();
  EXPECT_FALSE(schedule.behind(0)) << "no schedule, nothing to be behind";
}

// A reset at any moment: once it returns, nothing more reaches the capture file, and what
// did is whole buffers in play order (the one playing at the reset is recorded whole when it
// starts).
TEST(PacedDevice, NothingIsPlayedAfterAResetReturns) {
  std::mt19937 random(1515);
  std::uniform_int_distribution<int> moment(0, 330);  // ms into the 0.3 s of sound
  for (int round = 0; round < 12; ++round) {
    const int at = round == 0 ? 0 : moment(random);
    SCOPED_TRACE(at);
    const auto file = scratch("reset" + std::to_string(round) + ".wav");
    Rig rig;
    ASSERT_EQ(rig.open("wav:" + file.string(), wo::Pace::RealTime), wo::MMSYSERR_NOERROR);
    rig.prepareAndWriteAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(at));
    ASSERT_EQ(wo::reset(rig.handle), wo::MMSYSERR_NOERROR);
    const auto atReset = readFile(file).size();
    std::this_thread::sleep_for(120ms);  // longer than a buffer: a late start would show
    const auto bytes = readFile(file);
    EXPECT_EQ(bytes.size(), atReset);
    ASSERT_EQ((bytes.size() - 44) % 4410, 0u);
    for (std::size_t i = 0; i < (bytes.size() - 44) / 4410; ++i)
      EXPECT_TRUE(std::equal(rig.blocks[i].begin(), rig.blocks[i].end(),
                             bytes.begin() + 44 + static_cast<std::ptrdiff_t>(i * 4410)));
    EXPECT_EQ(wo::underrunCount(rig.handle), 0u);
    ASSERT_EQ(wo::close(rig.handle), wo::MMSYSERR_NOERROR);
  }
}

// Starved on purpose: a buffer written after everything before it has played is an underrun;
// a queue that empties and is then closed, or a write after a reset, is none.
TEST(WaveOut, ADeviceLeftWithNothingToPlayCountsAnUnderrun) {
  struct Case {
    const char* name;
    wo::Pace pace;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"null", wo::Pace::Held, 1},
      {"null", wo::Pace::RealTime, 1},
      {"null", wo::Pace::Fast, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pace));
    Rig rig;
    for (auto& h : rig.headers) h.bufferLength = 220;  // 5 ms each
    ASSERT_EQ(rig.open(c.name, c.pace), wo::MMSYSERR_NOERROR);
    rig.prepareAndWriteAll();
    if (c.pace == wo::Pace::Held) wo::stepDevice(rig.handle, Rig::kBuffers);
    rig.waitForNotices(Rig::kBuffers);
    EXPECT_EQ(wo::underrunCount(rig.handle), 0u) << "the queue ran dry, but nothing came after";
    for (auto& h : rig.headers) h.bufferLength = 4410;  // 0.1 s: the next write is in time
    ASSERT_EQ(wo::write(rig.handle, &rig.headers[0]), wo::MMSYSERR_NOERROR);  // too late
    EXPECT_EQ(wo::underrunCount(rig.handle), c.expected);
    ASSERT_EQ(wo::write(rig.handle, &rig.headers[1]), wo::MMSYSERR_NOERROR);  // in time
    EXPECT_EQ(wo::underrunCount(rig.handle), c.expected);
    ASSERT_EQ(wo::reset(rig.handle), wo::MMSYSERR_NOERROR);
    ASSERT_EQ(wo::write(rig.handle, &rig.headers[2]), wo::MMSYSERR_NOERROR);
    EXPECT_EQ(wo::underrunCount(rig.handle), c.expected) << "a write after a reset";
    wo::reset(rig.handle);
    ASSERT_EQ(wo::close(rig.handle), wo::MMSYSERR_NOERROR);
    EXPECT_EQ(wo::underrunCount(rig.handle), 0u) << "a closed handle";
  }
}

struct OpenFailure {
  std::string name;
  wo::WaveFormat format;
  wo::Result result;
  std::string textContains;
};

TEST(WaveOut, OpenFailuresGiveAResultAndTheDevicesOwnWords) {
  wo::WaveFormat stereo24{1, 2, 44100, 44100 * 6, 6, 24, 0};
  const OpenFailure cases[] = {
      {"wav:", wo::WaveFormat{}, wo::MMSYSERR_BADDEVICEID, "file name"},
      {"wav:/nonexistent-folder/x.wav", wo::WaveFormat{}, wo::MMSYSERR_ERROR,
       "/nonexistent-folder/x.wav"},
      {"null", stereo24, wo::WAVERR_BADFORMAT, "format"},
#ifdef MLUVIX_TEST_WITH_ALSA
      {"no-such-alsa-pcm", wo::WaveFormat{}, wo::MMSYSERR_BADDEVICEID, "no-such-alsa-pcm"},
#else
      {"no-such-alsa-pcm", wo::WaveFormat{}, wo::MMSYSERR_NODRIVER, "no-such-alsa-pcm"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wo::DeviceHandle handle = 99;
    const wo::Result r = wo::open(&handle, {c.name, wo::Pace::Fast}, c.format, {});
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(r, c.result);
    EXPECT_NE(wo::errorText(r).find(c.textContains), std::string::npos) << wo::errorText(r);
  }
}

}  // namespace
