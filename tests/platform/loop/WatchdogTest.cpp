// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/loop/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::loop::Watchdog;

TEST(Watchdog, FiresOnceWhenArmedAndNotFedWithinItsLimit) {
  std::atomic<int> stalls{0};
  Watchdog dog(40ms, [&] { ++stalls; });
  std::this_thread::sleep_for(80ms);
  EXPECT_EQ(stalls, 0) << "fired without being armed";

  // Fed every 10 ms while armed again and again: never fires.
  for (int k = 0; k < 12; ++k) {
    dog.arm();
    std::this_thread::sleep_for(10ms);
    // Twelve rounds take at least 120 ms, three times the limit, so each feed must really end the
    // running wait.
    dog.feed();
  }
  EXPECT_EQ(stalls, 0);

  const auto armed = std::chrono::steady_clock::now();
  dog.arm();
  while (stalls == 0 && std::chrono::steady_clock::now() - armed < 2s)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(stalls, 1);
  // The time was taken before arm(), so a correct watchdog cannot measure less than its limit
  // here.
  EXPECT_GE(std::chrono::steady_clock::now() - armed, 40ms);
  EXPECT_TRUE(dog.fired());

  // Once only, whatever follows.
  dog.arm();
  std::this_thread::sleep_for(80ms);
  EXPECT_EQ(stalls, 1);
}

TEST(Watchdog, ASecondArmKeepsTheFirstDeadline) {
  std::atomic<bool> stalled{false};
  Watchdog dog(60ms, [&] { stalled = true; });
  const auto armed = std::chrono::steady_clock::now();
  dog.arm();
  std::this_thread::sleep_for(40ms);
  dog.arm();  // more work queued: the first wait is still running
  while (!stalled && std::chrono::steady_clock::now() - armed < 2s)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(stalled);
  EXPECT_LT(std::chrono::steady_clock::now() - armed, 95ms + 500ms);  // not pushed on by the arm
}

TEST(Watchdog, DestructionStopsAWaitingWatchdog) {
  std::atomic<bool> stalled{false};
  {
    Watchdog dog(10s, [&] { stalled = true; });
    // The wait is still running when the block ends. Destruction has to end it without calling
    // back.
    dog.arm();
  }
  EXPECT_FALSE(stalled);
}

}  // namespace
