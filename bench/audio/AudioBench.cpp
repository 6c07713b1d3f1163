// Audio output benchmark, on the silent device at real-time pace (a sound card's timing):
//  - latency: from Say to the first buffer written to the device, for a short sentence;
//  - dry runs: the times the stream ran out before the end of a long text spoken at tempo 10,
//    with the process held to two cores and two threads keeping both busy (0 means every
//    word was rendered before the previous one had been handed out).
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/queue/LipsVoice.h"
#include "engine/startup/Startup.h"
#include "platform/loop/Loop.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char16_t* const kSentence = u"Dobrý den, vítejte ve hře Hádanka.";

const char16_t* const kParagraph =
    u"Byl pozdní večer, první máj, večerní máj, byl lásky čas. Hrdliččin zval ku lásce hlas, "
    u"kde borový zaváněl háj. O lásce šeptal tichý mech, květoucí strom lhal lásky žel, svou "
    u"lásku slavík růži pěl, růžinu jevil vonný vzdech. Jezero hladké v křovích stinných "
    u"zvučelo temně tajný bol, břeh je objímal kol a kol. A slunce jasná světů jiných "
    u"bloudila blankytnými pásky, planoucí tam co slzy lásky. ";

void runUntilIdle(mluvix::Engine& e, std::chrono::seconds limit) {
  platform::loop::runFor(limit, [&] {
    return e.queue.QueueText.empty() && e.queue.QueueWord.empty() &&
           mluvix::isEmptySequence(e.queue.PendingSamples) && !e.queue.Speaking &&
           e.audio.DeviceHandle == 0;
  });
}

}  // namespace

int main() {
  mluvix::Engine engine;
  mluvix::StartEngine(engine, MLUVIX_ENGINE_DIR);
  if (!engine.GlobalVoice) {
    std::fputs("audio bench: the engine did not start\n", stderr);
    return 1;
  }
  mluvix::SelectAudioDevice(engine, "null", false);
  auto& voice = *engine.GlobalVoice;

  // Latency.
  std::vector<double> latencies;
  for (int i = 0; i < 10; ++i) {
    const auto opened = engine.audio.StreamsOpened;
    const auto start = Clock::now();
    voice.Say(kSentence);
    platform::loop::runFor(
        5s, [&] { return engine.audio.StreamsOpened != opened && engine.audio.SentBytes > 0; });
    if (engine.audio.StreamsOpened == opened) {
      std::fputs("audio bench: no sound was rendered (is a voice beside the engine?)\n", stderr);
      return 1;
    }
    latencies.push_back(
        std::chrono::duration<double, std::milli>(engine.audio.FirstWriteTime - start).count());
    voice.Reset();
    runUntilIdle(engine, 5s);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("latency Say -> first buffer at the device: median %.1f ms, max %.1f ms (%zu runs)\n",
              latencies[latencies.size() / 2], latencies.back(), latencies.size());

  // Dry runs under load on two cores.
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(0, &two);
  CPU_SET(1, &two);
  sched_setaffinity(0, sizeof two, &two);
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (int i = 0; i < 2; ++i) {
    load.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof two, &two);
      volatile unsigned long x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
  }
  std::u16string text;
  for (int i = 0; i < 3; ++i) text += kParagraph;
  engine.queue.Tempo = 10;
  const auto endsBefore = engine.audio.StreamEnds;
  const auto opensBefore = engine.audio.StreamsOpened;
  const auto start = Clock::now();
  voice.Say(text);
  runUntilIdle(engine, 600s);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& t : load) t.join();
  const auto streams = engine.audio.StreamsOpened - opensBefore;
  const auto ends = engine.audio.StreamEnds - endsBefore;
  std::printf(
      "long text at tempo 10 on 2 loaded cores: %zu characters, %.1f s, %u stream(s), "
      "ran dry %u time(s) before the end\n",
      text.size(), seconds, streams, ends > 0 ? ends - 1 : 0);
  mluvix::ShutdownEngine(engine);
  return 0;
}
