#include "engine/startup/Startup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/frontend/Dictionary.h"
#include "engine/queue/LipsVoice.h"
#include "platform/dialog/Dialog.h"

namespace mluvix {

namespace {

// The folder without a trailing separator; the root stays "/", so that appending a file name
// still gives an absolute path.
std::filesystem::path withoutTrailingSeparator(std::filesystem::path folder) {
  while (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return folder;
}

template <class F>
void ignoringErrors(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void StartEngine(Engine& engine, const std::filesystem::path& engineFolder) {
  // The engine starts once per run; a second call while it runs changes nothing.
  if (engine.phase == EnginePhase::Running) return;
  if (!engine.trace.enabled()) engine.trace.openFromEnvironment();
  engine.trace.event("startup", engineFolder.string());

  engine.EnginePath = withoutTrailingSeparator(engineFolder);
  engine.GlobalSettings.Init((engine.EnginePath / "vetra.ini").string(), "");
  engine.GlobalVoice = std::make_unique<LipsVoice>(engine);
  // MLUVIX_VOICE (a name beside the engine or a path without the extension) stands in for the
  // configured voice for this run only, so that a client choosing its own voice does not load
  // the configured one first.
  if (const char* chosen = std::getenv("MLUVIX_VOICE"); chosen && *chosen)
    engine.GlobalVoice->SelectVoiceFiles(VoiceFilesFor(engine.EnginePath, chosen));
  else
    engine.GlobalVoice->SelectVoice(engine.GlobalSettings.VoiceName());
  HookWaveWindow(engine);
  try {
    engine.frontend.dictionary = LoadDictionary(engine.EnginePath / "dict.def");
  } catch (...) {
    // The engine goes on with the dictionary it had (an empty one at first start).
    engine.trace.event("startup", "dictionary failed");
    platform::dialog::showMessage("Load Error.", "", platform::dialog::Icon::Error);
  }
  engine.phase = EnginePhase::Running;
}

void ShutdownEngine(Engine& engine) {
  if (engine.phase == EnginePhase::ShutDown) return;
  if (engine.phase == EnginePhase::NotStarted && !engine.GlobalVoice) return;
  engine.trace.event("shutdown", "");
  // Every step runs whatever the previous one did, so a failed settings write does not keep
  // the voice or its tick alive.
  ignoringErrors([&] { engine.GlobalSettings.SaveSetting(); });
  ignoringErrors([&] { engine.GlobalSettings = cSetting{}; });
  ignoringErrors([&] {
    if (engine.GlobalVoice) engine.GlobalVoice->Reset();
  });
  ignoringErrors([&] { engine.GlobalVoice.reset(); });
  ignoringErrors([&] { UnhookWaveWindow(engine); });
  engine.phase = EnginePhase::ShutDown;
  engine.trace.close();
}

std::filesystem::path EngineLibraryFolder() {
  Dl_info info{};
  std::filesystem::path file;
  if (dladdr(reinterpret_cast<void*>(&EngineLibraryFolder), &info) != 0 && info.dli_fname &&
      *info.dli_fname)
    file = info.dli_fname;
  else
    file = "/proc/self/exe";  // linked into a program rather than a shared library
  std::error_code ec;
  auto resolved = std::filesystem::weakly_canonical(file, ec);
  if (ec) resolved = std::filesystem::absolute(file, ec);
  return resolved.parent_path();
}

}  // namespace mluvix
