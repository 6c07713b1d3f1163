#include "engine/startup/Startup.h"

#include <dlfcn.h>
#include <sys/stat.h>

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

// Creates the folder and any missing folder above it with mode 0700, as the XDG base
// directory rules ask for a user's own folders. Errors are left to the write that follows.
void createPrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return;
  if (folder.has_parent_path() && folder.parent_path() != folder)
    createPrivateFolders(folder.parent_path());
  ::mkdir(folder.c_str(), 0700);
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
  // The user's own file is the main one (the one written back); the system's, beside the
  // engine, lies beneath it and is only read.
  const SettingsFiles settings = SettingsFilesFor(engine.EnginePath);
  engine.GlobalSettings.Init(settings.user.string(), "", settings.system.string());
  engine.GlobalVoice = std::make_unique<LipsVoice>(engine);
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
  ignoringErrors([&] {
    const std::filesystem::path file = engine.GlobalSettings.PathDefault();
    if (!file.empty()) createPrivateFolders(file.parent_path());
    engine.GlobalSettings.SaveSetting();
  });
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
