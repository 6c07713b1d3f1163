// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/loop/Loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::loop::dispatchPending;
using platform::loop::MessageTarget;
using platform::loop::runFor;
using platform::loop::ThreadTimer;

namespace {

using Clock = std::chrono::steady_clock;

// Records every message a target receives.
struct Recorder {
  std::vector<std::uint32_t> messages;
  platform::loop::WindowProc proc() {
    // The procedure keeps a pointer to this recorder, which must therefore stay alive for as long
    // as messages can be delivered to it.
    return [this](MessageTarget&, std::uint32_t m, std::uintptr_t, std::intptr_t) {
      messages.push_back(m);
      return std::intptr_t{0};
    };
  }
};

TEST(ThreadTimer, FiresAtItsPeriodOnlyWhileTheThreadDispatches) {
  std::vector<Clock::time_point> fired;
  const auto created = Clock::now();
  ThreadTimer timer(20ms, [&] { fired.push_back(Clock::now()); });
  EXPECT_NE(timer.id(), 0u);

  runFor(230ms);
  // 230 ms holds eleven full periods of 20 ms, so more than eleven ticks would mean that some came
  // early. The lower bound is loose because a busy machine may delay ticks.
  ASSERT_GE(fired.size(), 3u);
  EXPECT_LE(fired.size(), 11u);
  // Never early: the first tick comes a full period after creation, each next one a period on.
  EXPECT_GE(fired[0] - created, 19ms);
  // One millisecond less than the period is allowed for rounding between the clocks.
  for (std::size_t i = 1; i < fired.size(); ++i) EXPECT_GE(fired[i] - fired[i - 1], 19ms);
}

TEST(ThreadTimer, MissedTicksDoNotPileUpAndDestructionStopsIt) {
  int ticks = 0;
  auto timer = std::make_unique<ThreadTimer>(10ms, [&] { ++ticks; });
  // Five periods go by, but a timer that is overdue fires once when the thread dispatches again,
  // not once for each missed period.
  std::this_thread::sleep_for(50ms);  // several periods pass without dispatch
  EXPECT_EQ(ticks, 0);
  dispatchPending();
  EXPECT_EQ(ticks, 1);

  timer.reset();
  // Four more periods with dispatching would show any tick that survived the destruction.
  runFor(40ms);
  EXPECT_EQ(ticks, 1);
}

TEST(ThreadTimer, CallbackMayDestroyItsOwnTimer) {
  std::unique_ptr<ThreadTimer> timer;
  int ticks = 0;
  timer = std::make_unique<ThreadTimer>(5ms, [&] {
    ++ticks;
    // The timer is destroyed while its own callback runs, so it has to cope with being gone when
    // the callback returns. Nothing in the callback is used after this line.
    timer.reset();
  });
  runFor(60ms);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST(MessageTarget, PostIsDeliveredLaterInPostingOrder) {
  MessageTarget a, b;
  Recorder ra, rb;
  a.setWindowProc(ra.proc());
  b.setWindowProc(rb.proc());
  // The posts to the two targets alternate, so each target must get its own messages in order,
  // with none from the other.
  for (std::uint32_t m = 1; m <= 5; ++m) {
    a.post(m, 0, 0);
    b.post(100 + m, 0, 0);
  }
  EXPECT_TRUE(ra.messages.empty());  // never synchronous, unlike send
  EXPECT_TRUE(dispatchPending());
  EXPECT_EQ(ra.messages, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rb.messages, (std::vector<std::uint32_t>{101, 102, 103, 104, 105}));
  // The return value tells whether anything was dispatched; the queue is now empty.
  EXPECT_FALSE(dispatchPending());
}

TEST(MessageTarget, PostsFromAnotherThreadArriveOnTheOwnerThreadInOrder) {
  MessageTarget target;
  std::vector<std::uint32_t> got;
  std::atomic<bool> wrongThread{false};
  const auto owner = std::this_thread::get_id();
  target.setWindowProc([&](MessageTarget&, std::uint32_t m, std::uintptr_t w, std::intptr_t l) {
    if (std::this_thread::get_id() != owner) wrongThread = true;
    // Both parameters are derived from the message number, so values mixed up between messages
    // would show: message 3 carries 6 and -3.
    EXPECT_EQ(w, m * 2u);
    EXPECT_EQ(l, -static_cast<std::intptr_t>(m));
    got.push_back(m);
    return std::intptr_t{0};
  });
  constexpr std::uint32_t kCount = 2000;
  // The other thread gets a poster, not the target, which belongs to this thread.
  auto poster = target.poster();
  std::thread writer([&] {
    for (std::uint32_t m = 0; m < kCount; ++m)
      poster.post(m, m * 2u, -static_cast<std::intptr_t>(m));
  });
  // Ends as soon as all 2000 messages are in. The ten seconds are only a limit, so a lost message
  // fails the test instead of hanging it.
  runFor(10s, [&] { return got.size() == kCount; });
  writer.join();
  ASSERT_EQ(got.size(), kCount);
  EXPECT_FALSE(wrongThread);
  for (std::uint32_t m = 0; m < kCount; ++m) ASSERT_EQ(got[m], m);
}

TEST(MessageTarget, MessagesInFlightOrPostedLaterAreDroppedAfterDestruction) {
  Recorder r;
  // Declared outside the block so that it outlives the target. Messages 1 and 2 are still queued
  // when the target goes; 3 and 4 are posted afterwards, the last from another thread. None may
  // reach the procedure.
  platform::loop::MessagePoster poster;
  {
    MessageTarget target;
    target.setWindowProc(r.proc());
    poster = target.poster();
    target.post(1, 0, 0);
    poster.post(2, 0, 0);
  }
  poster.post(3, 0, 0);
  std::thread late([&] { poster.post(4, 0, 0); });
  late.join();
  dispatchPending();
  EXPECT_TRUE(r.messages.empty());
  platform::loop::MessagePoster{}.post(5, 0, 0);  // an empty handle posts nowhere
}

TEST(MessageTarget, ProceduresChainThroughCallWindowProc) {
  MessageTarget target;
  std::vector<std::string> log;
  auto first =
      target.setWindowProc([&](MessageTarget&, std::uint32_t m, std::uintptr_t w, std::intptr_t) {
        log.push_back("base " + std::to_string(m));
        return static_cast<std::intptr_t>(w + 1);
      });
  EXPECT_FALSE(first);  // nothing installed before: the default answers 0
  EXPECT_EQ(MessageTarget().send(7, 0, 0), 0);

  // Declared before the hook is installed because the hook captures it by reference. It receives
  // its value only when setWindowProc returns, and the hook reads it when a message comes.
  platform::loop::WindowProc previous;
  previous = target.setWindowProc(
      [&](MessageTarget& t, std::uint32_t m, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        if (m == 42) {
          log.push_back("hook 42");
          // Answering without calling the previous procedure swallows the message, so no "base 42"
          // appears in the log. Other messages are passed down the chain.
          return -1;
        }
        return t.callWindowProc(previous, m, w, l);
      });
  ASSERT_TRUE(previous);

  EXPECT_EQ(target.send(42, 0, 0), -1);
  // The hook hands the message on and the base procedure answers with w + 1, which the chain
  // returns unchanged.
  EXPECT_EQ(target.send(5, 9, 0), 10);
  target.post(6, 0, 0);
  dispatchPending();
  EXPECT_EQ(log, (std::vector<std::string>{"hook 42", "base 5", "base 6"}));

  // Unhooking restores the earlier procedure.
  target.setWindowProc(previous);
  // The base procedure now answers 42 with 1 + 1; the hook would have answered -1.
  EXPECT_EQ(target.send(42, 1, 0), 2);
}

TEST(MessageTarget, NestedDispatchInsideAProcedureDeliversLaterMessages) {
  MessageTarget target;
  std::vector<std::uint32_t> got;
  target.setWindowProc([&](MessageTarget&, std::uint32_t m, std::uintptr_t, std::intptr_t) {
    got.push_back(m);
    if (m == 1) {
      // Messages 2 and 3 are delivered here, while the procedure is still busy with message 1.
      // That is why 99 comes last in the expected order.
      dispatchPending();
      got.push_back(99);
    }
    return std::intptr_t{0};
  });
  target.post(1, 0, 0);
  target.post(2, 0, 0);
  target.post(3, 0, 0);
  dispatchPending();
  EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 2, 3, 99}));
}

TEST(MessageTarget, BelongsToTheContextOfTheCreatingThread) {
  // A target made on a thread with its own context is not dispatched by the main thread.
  GMainContext* context = g_main_context_new();
  std::atomic<int> got{0};
  std::unique_ptr<MessageTarget> target;
  std::thread owner([&] {
    g_main_context_push_thread_default(context);
    // The target takes the context that is the thread's default at this moment. It stays bound to
    // it after the pop and after the thread has ended.
    target = std::make_unique<MessageTarget>();
    target->setWindowProc([&](MessageTarget&, std::uint32_t, std::uintptr_t, std::intptr_t) {
      ++got;
      return std::intptr_t{0};
    });
    g_main_context_pop_thread_default(context);
  });
  owner.join();
  target->post(1, 0, 0);
  // The main thread iterates a different context, so the message stays queued.
  dispatchPending();
  EXPECT_EQ(got, 0);
  std::thread dispatcher([&] {
    // Pushing the context makes it the one that dispatchPending iterates on this thread, so the
    // message is delivered here. The target is destroyed before the pop, while its context is
    // still the current one.
    g_main_context_push_thread_default(context);
    dispatchPending();
    target.reset();
    g_main_context_pop_thread_default(context);
  });
  dispatcher.join();
  EXPECT_EQ(got, 1);
  g_main_context_unref(context);
}

// A worker thread that pushed no context of its own still gets one: its timer and its target
// fire only when the worker dispatches, never when the main thread iterates the global default
// context (which would run the engine's tick on the wrong thread).
TEST(ThreadTimer, OnAWorkerWithoutAContextFiresOnlyOnTheWorker) {
  std::atomic<int> fired{0}, delivered{0};
  std::atomic<bool> made{false}, mainDone{false};
  // A plain variable is enough as long as the timer fires on the worker, which both writes and
  // reads it.
  std::thread::id firedOn;
  std::thread worker([&] {
    ThreadTimer timer(10ms, [&] {
      firedOn = std::this_thread::get_id();
      ++fired;
    });
    MessageTarget target;
    target.setWindowProc([&](MessageTarget&, std::uint32_t, std::uintptr_t, std::intptr_t) {
      ++delivered;
      return std::intptr_t{0};
    });
    target.post(1, 0, 0);
    // Set only once the timer and the target exist, so the main thread does not start iterating
    // too soon. The worker then waits without dispatching until mainDone is set.
    made = true;
    while (!mainDone) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(fired, 0) << "the timer fired while the worker did not dispatch";
    EXPECT_EQ(delivered, 0);
    runFor(60ms);
    EXPECT_GE(fired, 1);
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    EXPECT_EQ(delivered, 1);
  });
  while (!made) std::this_thread::sleep_for(1ms);
  // The main thread iterates the default context for eight timer periods. A timer or target
  // attached to that context by mistake would fire during this time.
  const auto until = Clock::now() + 80ms;
  while (Clock::now() < until) g_main_context_iteration(nullptr, FALSE);
  mainDone = true;
  worker.join();
}

TEST(OwnerThread, KnowsItsThreadAndHandsTasksOverToIt) {
  platform::loop::OwnerThread owner;
  EXPECT_TRUE(owner.isCurrent());
  int ranHere = 0;
  // On its own thread invoke runs the task directly, without waiting for a dispatch; from another
  // thread the task is queued for the owner.
  owner.invoke([&] { ++ranHere; });
  EXPECT_EQ(ranHere, 1);  // on the owner itself: at once

  // Starts as true, so the later check for false proves that the other thread really got its
  // answer.
  std::atomic<bool> otherSaysCurrent{true};
  std::thread::id ranOn;
  std::thread other([&] {
    otherSaysCurrent = owner.isCurrent();
    owner.invoke([&] { ranOn = std::this_thread::get_id(); });
  });
  other.join();
  EXPECT_FALSE(otherSaysCurrent);
  // A default thread id stands for no thread, so this shows that the task has not run yet.
  EXPECT_EQ(ranOn, std::thread::id());  // not yet: the owner has not dispatched
  dispatchPending();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(RunFor, BlocksForTheDurationOrUntilTheConditionHolds) {
  auto start = Clock::now();
  runFor(60ms);
  EXPECT_GE(Clock::now() - start, 59ms);

  MessageTarget target;
  bool done = false;
  target.setWindowProc([&](MessageTarget&, std::uint32_t, std::uintptr_t, std::intptr_t) {
    done = true;
    return std::intptr_t{0};
  });
  // The thread holds its own copy of the poster and never touches the target.
  std::thread later([poster = target.poster()] {
    std::this_thread::sleep_for(20ms);
    poster.post(1, 0, 0);
  });
  start = Clock::now();
  runFor(10s, [&] { return done; });
  later.join();
  EXPECT_TRUE(done);
  // Far below the ten seconds allowed, so the wait ended because of the message and not because
  // time ran out.
  EXPECT_LT(Clock::now() - start, 5s);

  // A condition already true returns at once, without dispatching.
  target.post(2, 0, 0);
  done = false;
  runFor(10s, [] { return true; });
  // Message 2 was already waiting, but the condition is tested before any dispatch, so done is
  // still false.
  EXPECT_FALSE(done);
  dispatchPending();
}

}  // namespace
