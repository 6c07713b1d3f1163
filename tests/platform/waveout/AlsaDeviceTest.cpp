// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA back end through a configuration of the test's own: the default PCM is ALSA's file
// plugin over the null PCM, so every frame the device takes lands in a raw file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/waveout/WaveOut.h"
#include "tests/support/AlsaFileDevice.h"

namespace wo = platform::waveout;
using namespace std::chrono_literals;

namespace {

std::vector<char> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AlsaDevice, PlaysTheBuffersInOrderAndReturnsEachWithANotice) {
  const auto raw = mluvix::testing::useAlsaFileDevice("alsa-home");

  std::vector<std::vector<char>> blocks(4, std::vector<char>(4410));
  std::vector<wo::WaveHeader> headers(blocks.size());
  std::vector<char> expected;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t j = 0; j < blocks[i].size(); ++j)
      blocks[i][j] = static_cast<char>(i * 31 + j * 7);
    headers[i].data = blocks[i].data();
    headers[i].bufferLength = i == 3 ? 1590 : 4410;
    expected.insert(expected.end(), blocks[i].begin(), blocks[i].begin() + headers[i].bufferLength);
  }
  platform::loop::MessageTarget window;
  std::vector<wo::WaveHeader*> notices;
  window.setWindowProc(
      [&](platform::loop::MessageTarget&, std::uint32_t m, std::uintptr_t, std::intptr_t l) {
        if (m == wo::MM_WOM_DONE) notices.push_back(reinterpret_cast<wo::WaveHeader*>(l));
        return std::intptr_t{0};
      });
  wo::Notify n;
  n.target = window.poster();
  wo::DeviceHandle handle = 0;
  ASSERT_EQ(wo::open(&handle, {"", wo::Pace::RealTime}, wo::WaveFormat{}, n), wo::MMSYSERR_NOERROR)
      << wo::errorText(wo::MMSYSERR_BADDEVICEID);
  for (auto& h : headers) {
    ASSERT_EQ(wo::prepareHeader(handle, &h), wo::MMSYSERR_NOERROR);
    ASSERT_EQ(wo::write(handle, &h), wo::MMSYSERR_NOERROR);
  }
  platform::loop::runFor(10s, [&] { return notices.size() == headers.size(); });
  ASSERT_EQ(notices.size(), headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(notices[i], &headers[i]);
  ASSERT_EQ(wo::close(handle), wo::MMSYSERR_NOERROR);

  const auto played = readFile(raw);
  ASSERT_GE(played.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
}

// A reset drops what the PCM holds and returns every buffer at once; the PCM takes frames
// again after it, and none of the returned buffers comes after the new one. (The null PCM
// under the file plugin takes frames as fast as they come, so this shows the order, not the
// timing: the capture device's tests show that.)
TEST(AlsaDevice, AResetReturnsEveryBufferAndTheDevicePlaysOnAfterIt) {
  const auto raw = mluvix::testing::useAlsaFileDevice("alsa-home");  // one configuration a process
  std::vector<std::vector<char>> blocks(5, std::vector<char>(4410, 3));
  blocks[4].assign(4410, 7);
  std::vector<wo::WaveHeader> headers(blocks.size());
  platform::loop::MessageTarget window;  // the notices wake the wait below
  wo::Notify n;
  n.target = window.poster();
  wo::DeviceHandle handle = 0;
  ASSERT_EQ(wo::open(&handle, {"", wo::Pace::RealTime}, wo::WaveFormat{}, n), wo::MMSYSERR_NOERROR);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = blocks[i].data();
    headers[i].bufferLength = 4410;
    ASSERT_EQ(wo::prepareHeader(handle, &headers[i]), wo::MMSYSERR_NOERROR);
    if (i < 4) {
      ASSERT_EQ(wo::write(handle, &headers[i]), wo::MMSYSERR_NOERROR);
    }
  }
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(wo::reset(handle), wo::MMSYSERR_NOERROR);
  for (auto& h : headers) EXPECT_FALSE(h.inQueue());

  ASSERT_EQ(wo::write(handle, &headers[4]), wo::MMSYSERR_NOERROR);
  platform::loop::runFor(5s, [&] { return !headers[4].inQueue(); });
  EXPECT_FALSE(headers[4].inQueue());
  ASSERT_EQ(wo::close(handle), wo::MMSYSERR_NOERROR);

  const auto played = readFile(raw);
  const auto last = std::find(played.begin(), played.end(), 7);
  ASSERT_GE(played.end() - last, 4410);
  EXPECT_TRUE(std::all_of(played.begin(), last, [](char b) { return b == 3; }));
  EXPECT_TRUE(std::all_of(last, last + 4410, [](char b) { return b == 7; }));
  EXPECT_TRUE(std::all_of(last + 4410, played.end(), [](char b) { return b == 0; }));
}

}  // namespace
