// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: creates the engine by its ProgID like any client and, for the given number of
// seconds, makes random calls on it (speech of random length, stops, queries, settings in and
// out of range) while dispatching like a GUI thread. Every few seconds it stops calling and
// waits for the engine to return to idle. Speech queued by several calls may take minutes (one
// long number read out at the deepest pitch alone plays for over a minute), so a wait is a stuck
// phase when the engine, neither idle nor playing, cuts no word for 30 s, or when it has not
// become idle within ten minutes. At the end it prints the calls, the returns to idle, the stuck
// phases, the resident memory at the start and the end and the threads.
//
// Usage: mluvix_soak SECONDS [SEED]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "platform/automation/Registry.h"
#include "platform/loop/Loop.h"

namespace {

namespace au = platform::automation;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStuckAfter = 30s;    // neither playing nor cutting
constexpr auto kLongestWait = 600s;  // for idle, whatever happens

// A field of /proc/self/status in its own unit (kB for VmRSS).
long statusField(const std::string& name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0)
      return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
  return -1;
}

const std::vector<std::u16string> kTexts = {
    u"Dobrý den, vítejte ve hře Hádanka.",
    u"Kolik je 1234567 a 89?",
    u"Pes, kočka; myš: slon!",
    u"a",
    u"",
    u"Příliš žluťoučký kůň úpěl ďábelské ódy.",
    u"12. 3. 2024 v 15:30 přijelo 2147483647 vlaků",
    u"x y z . , ? ; : ! \"uvozovky\" (závorky) 0 00 007",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mluvix_soak SECONDS [SEED]\n");
    return 2;
  }
  const auto seconds = std::chrono::seconds(std::strtol(argv[1], nullptr, 10));
  const unsigned seed =
      argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  au::Ref<au::Dispatch> object;
  if (au::Status s = au::CreateObject(mluvix::kAppProgId, object); !s.ok()) {
    std::fprintf(stderr, "mluvix_soak: cannot create the engine: %s\n", s.message.c_str());
    return 1;
  }
  void* raw = nullptr;
  object->QueryInterface(mluvix::kIID__App, &raw);
  auto app = au::Ref<mluvix::IApp>::adopt(static_cast<mluvix::IApp*>(raw));
  raw = nullptr;
  object->QueryInterface(mluvix::kIID_IEngineTools, &raw);
  auto tools = au::Ref<mluvix::IEngineTools>::adopt(static_cast<mluvix::IEngineTools*>(raw));
  if (!app || !tools) {
    std::fprintf(stderr, "mluvix_soak: the engine lacks an interface\n");
    return 1;
  }

  std::uint32_t cutCount = 0;  // words the queue has cut, as the stage observer reports
  tools->SetStageObserver([&](const mluvix::StageReport& r) { cutCount = r.cutCount; });

  const long rssStart = statusField("VmRSS");
  const long threadsStart = statusField("Threads");
  long threadsMax = threadsStart;
  long calls = 0, idles = 0, stuck = 0, errors = 0;
  const auto start = Clock::now();
  auto nextIdleCheck = start + std::chrono::seconds(pick(2, 8));
  while (Clock::now() - start < seconds) {
    au::Status s;
    std::int32_t value = 0;
    au::VariantBool speaking;
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2:
        s = app->SayIt(kTexts[static_cast<std::size_t>(pick(0, int(kTexts.size()) - 1))]);
        break;
      case 3:
        s = app->WaitAndSayIt(kTexts[static_cast<std::size_t>(pick(0, int(kTexts.size()) - 1))]);
        break;
      case 4:
        s = app->Reset();
        break;
      case 5:
      case 6:
        s = app->IsSpeaking(speaking);
        break;
      case 7:
        s = app->SetTempo(pick(-15, 15));
        break;
      case 8:
        // Out of range now and then: an overflow status is the expected answer.
        s = pick(0, 1) ? app->SetPitch(pick(-9000, 9000)) : app->SetVolume(pick(-5, 40));
        if (s.code == au::kErrorOverflow) s = au::Status::success();
        break;
      case 9:
        s = pick(0, 1) ? app->GetPitch(value) : app->GetVolume(value);
        break;
    }
    ++calls;
    if (!s.ok()) ++errors;
    platform::loop::runFor(std::chrono::milliseconds(pick(0, 400)));
    threadsMax = std::max(threadsMax, statusField("Threads"));

    if (Clock::now() >= nextIdleCheck) {
      const auto waitStart = Clock::now();
      auto lastProgress = Clock::now();
      std::uint32_t lastCut = cutCount;
      bool lastSpeaking = speaking.isTrue();
      while (!tools->IsIdle() && Clock::now() - lastProgress < kStuckAfter &&
             Clock::now() - waitStart < kLongestWait) {
        platform::loop::runFor(500ms, [&] { return tools->IsIdle(); });
        au::VariantBool now;
        app->IsSpeaking(now);
        if (cutCount != lastCut || now.isTrue() || now.isTrue() != lastSpeaking) {
          lastCut = cutCount;
          lastSpeaking = now.isTrue();
          lastProgress = Clock::now();
        }
      }
      if (tools->IsIdle()) {
        ++idles;
      } else {
        ++stuck;
        std::fprintf(stderr, "mluvix_soak: stuck phase at %.0f s\n",
                     std::chrono::duration<double>(waitStart - start).count());
        app->Reset();
      }
      nextIdleCheck = Clock::now() + std::chrono::seconds(pick(2, 8));
    }
  }
  tools->SetStageObserver({});
  const long rssEnd = statusField("VmRSS");
  const long threadsEnd = statusField("Threads");
  std::printf("soak: %lld s, seed %u\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()),
              seed);
  std::printf("calls            %ld (%ld with an error status)\n", calls, errors);
  std::printf("returns to idle  %ld\n", idles);
  std::printf("stuck phases     %ld\n", stuck);
  std::printf("RSS              %.1f MB at start, %.1f MB at end\n", rssStart / 1024.0,
              rssEnd / 1024.0);
  std::printf("threads          %ld at start, %ld at end, %ld at most\n", threadsStart, threadsEnd,
              threadsMax);
  return stuck == 0 && errors == 0 ? 0 : 1;
}
