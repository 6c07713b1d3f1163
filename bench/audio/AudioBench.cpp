// SPDX-License-Identifier: GPL-3.0-or-later
// Audio output benchmark, on the silent and capture devices at real-time pace (a sound card's
// timing). Prints:
//  - latency: from Say to the first buffer handed to the device, over random phases of the
//    50 ms tick, min/median/max, for a short sentence and for a first word followed by a
//    long one (a number, a run-on word);
//  - underruns and dry runs while a long text is spoken with stress-ng loading every core
//    (underruns: the device had nothing to play while the stream went on; dry runs: the stream
//    ended between two words because the next was not rendered in time);
//  - old samples after a stop: bytes of the old text handed to the device after Reset, or a
//    new Say, has returned, at random moments (the capture device records a buffer as it
//    starts, so the buffer playing at the stop is not counted);
//  - long words: the slowest single render a pass makes, and the peak memory, for a text of
//    32,767 letters without a blank.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/queue/LipsVoice.h"
#include "engine/startup/Startup.h"
#include "platform/loop/Loop.h"

#ifdef MLUVIX_BENCH_WITH_ESPEAK
#include <espeak-ng/speak_lib.h>
#endif

extern char** environ;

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

bool idle(const mluvix::Engine& e) {
  return e.queue.QueueText.empty() && e.queue.QueueWord.empty() &&
         mluvix::isEmptySequence(e.queue.PendingSamples) && !e.queue.Speaking &&
         e.audio.DeviceHandle == 0;
}

void runUntilIdle(mluvix::Engine& e, std::chrono::seconds limit) {
  platform::loop::runFor(limit, [&] { return idle(e); });
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

std::size_t fileBytes(const std::filesystem::path& p) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(p, ec);
  return ec || n < 44 ? 0 : n - 44;
}

long peakRssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Latency over random phases of the tick: the loop runs for a random part of a tick before
// each Say, so the first tick after it comes anywhere from at once to 50 ms later.
Spread latency(mluvix::Engine& engine, const std::u16string& text, std::mt19937& random) {
  std::uniform_int_distribution<int> phase(0, 49);  // ms
  std::vector<double> ms;
  for (int i = 0; i < 25; ++i) {
    platform::loop::runFor(std::chrono::milliseconds(phase(random)));
    const auto opened = engine.audio.StreamsOpened;
    const auto start = Clock::now();
    engine.GlobalVoice->Say(text);
    platform::loop::runFor(
        5s, [&] { return engine.audio.StreamsOpened != opened && engine.audio.SentBytes > 0; });
    if (engine.audio.StreamsOpened == opened) return {};
    ms.push_back(
        std::chrono::duration<double, std::milli>(engine.audio.FirstWriteTime - start).count());
    engine.GlobalVoice->Reset();
    runUntilIdle(engine, 5s);
  }
  return spread(ms);
}

// Bytes of the old text handed to the device after the stop returned, over random moments.
Spread oldBytesAfterStop(mluvix::Engine& engine, const std::filesystem::path& folder, bool bySay,
                         std::mt19937& random) {
  std::uniform_int_distribution<int> moment(0, 1500);
  std::vector<double> bytes;
  auto& voice = *engine.GlobalVoice;
  for (int i = 0; i < 12; ++i) {
    const auto file = folder / ("stop" + std::to_string(bySay) + "-" + std::to_string(i) + ".wav");
    mluvix::SelectAudioDevice(engine, "wav:" + file.string(), false);
    voice.Say(kParagraph);
    platform::loop::runFor(std::chrono::milliseconds(moment(random)));
    if (bySay)
      voice.Say(u"");  // replaces the speech with nothing, so whatever follows is old
    else
      voice.Reset();
    const std::size_t atStop = fileBytes(file);
    platform::loop::runFor(300ms);
    bytes.push_back(static_cast<double>(fileBytes(file) - atStop));
    runUntilIdle(engine, 5s);
  }
  return spread(bytes);
}

// Watches every pass and keeps the slowest synthesis step, in milliseconds.
class SlowestSynthesis {
 public:
  explicit SlowestSynthesis(mluvix::Engine& engine) : engine_(engine) {
    engine.stageObserver = [this](const mluvix::Engine&, std::string_view stage) {
      const auto now = Clock::now();
      if (stage == "synthesise")
        slowest_ =
            std::max(slowest_, std::chrono::duration<double, std::milli>(now - last_).count());
      last_ = now;
    };
  }
  ~SlowestSynthesis() { engine_.stageObserver = nullptr; }
  SlowestSynthesis(const SlowestSynthesis&) = delete;
  SlowestSynthesis& operator=(const SlowestSynthesis&) = delete;
  double ms() const { return slowest_; }

 private:
  mluvix::Engine& engine_;
  Clock::time_point last_{};
  double slowest_ = 0;
};

// stress-ng with one CPU worker a core, or 0 when it cannot be started.
pid_t startLoad() {
  const std::string cpus = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> args{"stress-ng", "--cpu", cpus, "--timeout", "300s", "--quiet"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "stress-ng", nullptr, nullptr, argv.data(), environ) != 0) return 0;
  std::this_thread::sleep_for(500ms);  // let the workers start
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return 0;  // it did not stay
  return pid;
}

void stopLoad(pid_t pid) {
  if (pid == 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

#ifdef MLUVIX_BENCH_WITH_ESPEAK
// espeak-ng beside it: from espeak_Synth to its first samples, with its Czech voice.
Clock::time_point espeakFirst{};
int onEspeakSamples(short*, int count, espeak_EVENT*) {
  if (count > 0 && espeakFirst == Clock::time_point{}) espeakFirst = Clock::now();
  return espeakFirst == Clock::time_point{} ? 0 : 1;  // 1 stops it: only the start is wanted
}

Spread espeakLatency(const char* utf8) {
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0) <= 0) return {};
  if (espeak_SetVoiceByName("cs") != EE_OK) return {};
  espeak_SetSynthCallback(onEspeakSamples);
  std::vector<double> ms;
  for (int i = 0; i < 25; ++i) {
    espeakFirst = {};
    const auto start = Clock::now();
    espeak_Synth(utf8, std::strlen(utf8) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    if (espeakFirst != Clock::time_point{})
      ms.push_back(std::chrono::duration<double, std::milli>(espeakFirst - start).count());
  }
  espeak_Terminate();
  return spread(ms);
}
#endif

}  // namespace

int main() {
  mluvix::Engine engine;
  mluvix::StartEngine(engine, MLUVIX_ENGINE_DIR);
  if (!engine.GlobalVoice) {
    std::fputs("audio bench: the engine did not start\n", stderr);
    return 1;
  }
  const auto folder =
      std::filesystem::temp_directory_path() / ("mluvix-audio-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::mt19937 random(2026);
  mluvix::SelectAudioDevice(engine, "null", false);

  // Latency.
  const std::u16string runOn(2000, u'a');
  const struct {
    const char* what;
    std::u16string text;
  } latencyCases[] = {
      {"sentence", kSentence},
      {"\"Ahoj 1999999999\"", u"Ahoj 1999999999"},
      {"\"a\" + 2000 letters", u"a " + runOn},
  };
  for (const auto& c : latencyCases) {
    const Spread s = latency(engine, c.text, random);
    if (s.max == 0) {
      std::fputs("audio bench: no sound was rendered (is a voice beside the engine?)\n", stderr);
      return 1;
    }
    std::printf(
        "latency Say -> first sample at the device, %-20s min %5.1f  median %5.1f  max %5.1f ms "
        "(25 random tick phases)\n",
        c.what, s.min, s.median, s.max);
  }

#ifdef MLUVIX_BENCH_WITH_ESPEAK
  {
    // The engine's own latency is its design: the first word is rendered by the first tick
    // and handed out by the second, so it lies between one and two ticks (50-100 ms).
    const Spread ours = latency(engine, kSentence, random);
    const Spread peer = espeakLatency("Dobrý den, vítejte ve hře Hádanka.");
    if (peer.max > 0)
      std::printf(
          "latency side by side, sentence: mluvix median %.1f ms, espeak-ng (synchronous, cs) "
          "median %.1f ms (min %.1f, max %.1f): ratio %.1f\n",
          ours.median, peer.median, peer.min, peer.max,
          peer.median > 0 ? ours.median / peer.median : 0.0);
  }
#endif

  // Old samples after a stop.
  for (const bool bySay : {false, true}) {
    const Spread s = oldBytesAfterStop(engine, folder, bySay, random);
    std::printf(
        "old samples after %-9s min %.0f  median %.0f  max %.0f (12 random moments; a buffer is "
        "2205)\n",
        bySay ? "a new Say:" : "Reset:", s.min / 2, s.median / 2, s.max / 2);
  }

  // Underruns under load, on the capture device at real-time pace (the silent device's pace):
  // the sound's length against the time it took shows the pace.
  const auto loadFile = folder / "load.wav";
  mluvix::SelectAudioDevice(engine, "wav:" + loadFile.string(), false);
  const pid_t load = startLoad();
  std::u16string text;
  for (int i = 0; i < 2; ++i) text += kParagraph;
  engine.queue.Tempo = 10;
  const auto underrunsBefore = engine.audio.Underruns;
  const auto endsBefore = engine.audio.StreamEnds;
  const auto opensBefore = engine.audio.StreamsOpened;
  const auto start = Clock::now();
  double slowestWord = 0;
  {
    SlowestSynthesis slowest(engine);
    engine.GlobalVoice->Say(text);
    runUntilIdle(engine, 600s);
    slowestWord = slowest.ms();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stopLoad(load);
  engine.queue.Tempo = 0;
  const auto streams = engine.audio.StreamsOpened - opensBefore;
  const auto ends = engine.audio.StreamEnds - endsBefore;
  const double sound = static_cast<double>(fileBytes(loadFile)) / 44100;
  std::printf(
      "long text at tempo 10, %s: %zu characters, %.2f s of sound played in %.2f s (from Say to "
      "the end), %u stream(s), %u underrun(s), ran dry %u time(s) before the end, slowest "
      "synthesis step %.1f ms\n",
      load ? ("stress-ng on all " + std::to_string(std::thread::hardware_concurrency()) + " cores")
                 .c_str()
           : "no load (stress-ng not found)",
      text.size(), sound, seconds, streams, engine.audio.Underruns - underrunsBefore,
      ends > 0 ? ends - 1 : 0, slowestWord);

  // Long words: the slowest render of a pass and the peak memory.
  {
    std::ofstream("/proc/self/clear_refs") << "5";  // peak memory from here on
    const long rssBefore = peakRssKb();
    std::u16string word;
    while (word.size() < 32767) word += u"Bylpozdnívečerprvnímájvečernímájbyllásky";
    word.resize(32767);
    const auto file = folder / "long.wav";
    mluvix::SelectAudioDevice(engine, "wav:" + file.string(), true);
    double slowestPiece = 0;
    {
      SlowestSynthesis slowest(engine);
      engine.GlobalVoice->Say(word);
      runUntilIdle(engine, 600s);
      slowestPiece = slowest.ms();
    }
    std::printf(
        "a 32767-letter word: %.0f s of sound, slowest synthesis step %.1f ms, peak memory "
        "%.1f MB (%.1f MB before)\n",
        static_cast<double>(fileBytes(file)) / 44100, slowestPiece, peakRssKb() / 1024.0,
        rssBefore / 1024.0);
  }

  mluvix::ShutdownEngine(engine);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
