// SPDX-License-Identifier: GPL-3.0-or-later
// The engine belongs to the thread that created it: calls from any other thread are refused
// with the wrong-thread status and change nothing, and its tick runs only on its own thread.
#include <glib.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/queue/LipsVoice.h"
#include "engine/startup/DataFolders.h"
#include "platform/dialog/Dialog.h"
#include "platform/loop/Loop.h"
#include "tests/engine/api/AppFixture.h"

namespace mluvix::test {
namespace {

using namespace std::chrono_literals;
using au::Status;
using au::Variant;

// Runs f on a new thread and waits for it.
void onOtherThread(const std::function<void()>& f) {
  std::thread t(f);
  t.join();
}

struct ForeignCall {
  const char* name;
  std::function<Status(App&)> call;
};

TEST_F(AppTest, CallsFromAnotherThreadAreRefusedAndChangeNothing) {
  au::Ref<App> app = makeApp();
  ASSERT_TRUE(app->SetTempo(3).ok());
  ASSERT_TRUE(app->SayIt(u"jedna dva").ok());
  const QueueState before = engine().queue;

  std::int32_t number = 0;
  au::VariantBool flag;
  std::u16string text;
  std::vector<std::int16_t> samples;
  const std::vector<ForeignCall> calls = {
      {"SayIt", [](App& a) { return a.SayIt(u"tři"); }},
      {"WaitAndSayIt", [](App& a) { return a.WaitAndSayIt(u"tři"); }},
      {"Reset", [](App& a) { return a.Reset(); }},
      {"IsSpeaking", [&](App& a) { return a.IsSpeaking(flag); }},
      {"GetTempo", [&](App& a) { return a.GetTempo(number); }},
      {"SetTempo", [](App& a) { return a.SetTempo(-7); }},
      {"SetPitch", [](App& a) { return a.SetPitch(12); }},
      {"SetVolume", [](App& a) { return a.SetVolume(1); }},
      {"by name",
       [](App& a) {
         return au::callByName(a, u"SetTempo", std::vector<Variant>{std::int32_t{-7}});
       }},
      {"ExpandNumbers", [&](App& a) { return a.ExpandNumbers(u"12", text); }},
      {"WordUnits", [&](App& a) { return a.WordUnits(u"pes", 0, 0, text); }},
      {"RenderUnitString", [&](App& a) { return a.RenderUnitString(u"-", samples); }},
      {"SetAudioDevice", [](App& a) { return a.SetAudioDevice("null", false); }},
      {"RunPass", [](App& a) { return a.RunPass(); }},
  };
  for (const ForeignCall& c : calls) {
    SCOPED_TRACE(c.name);
    Status s;
    onOtherThread([&] { s = c.call(*app); });
    EXPECT_EQ(s.code, au::kErrorWrongThread);
    EXPECT_NE(s.message.find("wrong thread"), std::string::npos) << s.message;
  }
  bool idle = false;
  std::string deviceError = "x";
  onOtherThread([&] {
    app->SetStageObserver([](const StageReport&) { ADD_FAILURE() << "observer installed"; });
    idle = app->IsIdle();
    deviceError = app->LastDeviceError();
  });
  EXPECT_TRUE(idle);
  EXPECT_EQ(deviceError, "");
  const QueueState& after = engine().queue;
  EXPECT_EQ(after.Tempo, 3);
  EXPECT_EQ(after.Pitch, before.Pitch);
  EXPECT_EQ(after.Volume, before.Volume);
  EXPECT_EQ(after.QueueText, before.QueueText);
  EXPECT_EQ(after.QueueWord, before.QueueWord);
  EXPECT_EQ(after.CutCount, before.CutCount);
  EXPECT_EQ(after.StopFlag, before.StopFlag);
  // The engine's own thread still has it.
  ASSERT_TRUE(app->GetTempo(number).ok());
  EXPECT_EQ(number, 3);
}

TEST_F(AppTest, AnAppIsNotCreatedOnAnotherThread) {
  au::Ref<App> app = makeApp();
  Status s;
  App* other = nullptr;
  onOtherThread([&] { s = App::Create(*host_, other); });
  EXPECT_EQ(s.code, au::kErrorWrongThread);
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(host_->running());
}

// The last reference dropped on another thread does not shut the engine down there: the
// shutdown waits for the engine's thread to dispatch.
TEST_F(AppTest, TheLastReleaseOnAnotherThreadShutsDownOnTheEngineThread) {
  App* app = nullptr;
  ASSERT_TRUE(App::Create(*host_, app).ok());
  onOtherThread([&] { app->Release(); });
  EXPECT_TRUE(host_->running());
  platform::loop::runFor(50ms, [&] { return !host_->running(); });
  EXPECT_FALSE(host_->running());
  // Shut down: nothing differed from the system's settings, so no user file was written.
  EXPECT_FALSE(std::filesystem::exists(UserConfigFolder() / "vetra.ini"));
}

// An engine made on a worker thread that dispatches, while the main thread calls it and
// iterates the global default context: every call from the main thread is refused, the
// worker's tick cuts the words, and nothing runs on the main thread.
TEST_F(AppTest, AnEngineOnAWorkerThreadTicksOnlyThere) {
  std::atomic<App*> shared{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> cuts{0};
  std::thread worker([&] {
    App* app = nullptr;
    ASSERT_TRUE(App::Create(*host_, app).ok());
    const auto workerId = std::this_thread::get_id();
    app->SetStageObserver([&](const StageReport& r) {
      EXPECT_EQ(std::this_thread::get_id(), workerId);
      cuts = r.cutCount;
    });
    ASSERT_TRUE(app->SayIt(u"jedna dva tři čtyři").ok());
    shared = app;
    while (!stop) platform::loop::runFor(20ms);
    app->SetStageObserver({});
    shared = nullptr;
    app->Release();
  });
  while (!shared) std::this_thread::sleep_for(1ms);
  for (int k = 0; k < 20; ++k) {
    App* app = shared;
    EXPECT_EQ(app->SayIt(u"pět").code, au::kErrorWrongThread);
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(10ms);
  }
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (cuts < 4 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  stop = true;
  worker.join();
  EXPECT_GE(cuts, 4u) << "the worker's tick did not cut the words";
  EXPECT_FALSE(host_->running());
}

// A host whose thread does not dispatch (a Qt program with QT_NO_GLIB=1, say): the speech it
// queued would never be heard, so the engine says so once, on standard error, in the trace and
// through the message hook, about a second after the speech was queued.
TEST_F(AppTest, SpeechQueuedWithoutATickWithinASecondIsReportedOnce) {
  au::Ref<App> app = makeApp();
  const std::filesystem::path traceFile = folder_ / "trace.txt";
  engine().trace.open(traceFile.string());
  std::atomic<int> boxes{0};
  std::string boxText;
  auto previous = platform::dialog::setHandler(
      [&](const std::string&, const std::string& text, platform::dialog::Icon) {
        boxText = text;
        ++boxes;
      });
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(app->SayIt(u"dobrý den").ok());
  std::this_thread::sleep_for(1300ms);  // the thread neither dispatches nor calls
  ASSERT_TRUE(app->SayIt(u"ještě jednou").ok());
  std::this_thread::sleep_for(1300ms);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  platform::dialog::setHandler(std::move(previous));
  engine().trace.close();

  EXPECT_EQ(boxes, 1);
  EXPECT_NE(boxText.find("Speech cannot run"), std::string::npos) << boxText;
  std::size_t lines = 0;
  for (std::size_t at = errors.find("Speech cannot run"); at != std::string::npos;
       at = errors.find("Speech cannot run", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << errors;
  std::ifstream in(traceFile);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(trace.find("\twatchdog\tSpeech cannot run"), std::string::npos) << trace;
}

TEST_F(AppTest, AThreadThatDispatchesIsNeverReportedAsStalled) {
  au::Ref<App> app = makeApp();
  std::atomic<int> boxes{0};
  auto previous = platform::dialog::setHandler(
      [&](const std::string&, const std::string&, platform::dialog::Icon) { ++boxes; });
  ASSERT_TRUE(app->SayIt(u"dobrý den, jak se máš").ok());
  platform::loop::runFor(1300ms);
  // A tool that drives the engine by explicit passes feeds the watchdog too.
  ASSERT_TRUE(app->SayIt(u"jedna dva").ok());
  for (int k = 0; k < 26; ++k) {
    ASSERT_TRUE(app->RunPass().ok());
    std::this_thread::sleep_for(50ms);
  }
  platform::dialog::setHandler(std::move(previous));
  EXPECT_EQ(boxes, 0);
}

// A host that has dispatched once and then holds its thread for a while (the game plays a
// sound to its end) is busy, not misconfigured: nothing is reported, and the speech queued
// meanwhile is spoken once it dispatches again.
TEST_F(AppTest, AThreadBusyAfterItHasDispatchedIsNotReportedAsStalled) {
  au::Ref<App> app = makeApp();
  std::atomic<int> boxes{0};
  auto previous = platform::dialog::setHandler(
      [&](const std::string&, const std::string&, platform::dialog::Icon) { ++boxes; });
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(app->SayIt(u"ahoj").ok());
  platform::loop::runFor(300ms);
  ASSERT_TRUE(app->SayIt(u"dobrý den").ok());
  std::this_thread::sleep_for(1300ms);  // busy: neither dispatches nor calls
  platform::loop::runFor(5s, [&] { return app->IsIdle(); });
  EXPECT_TRUE(app->IsIdle());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  platform::dialog::setHandler(std::move(previous));
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(errors.find("Speech cannot run"), std::string::npos) << errors;
}

}  // namespace
}  // namespace mluvix::test
