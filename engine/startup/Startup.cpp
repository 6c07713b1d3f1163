// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/startup/Startup.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/frontend/Dictionary.h"
#include "engine/queue/LipsVoice.h"
#include "engine/startup/DataFolders.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/dialog/Dialog.h"
#include "platform/text/Text.h"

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

// The files of DictionaryFiles one after another. A missing file adds nothing; a file that
// fails to load adds nothing either and is reported once, after the others have loaded.
DictionaryTable loadDictionaries(Engine& engine) {
  DictionaryTable combined;
  bool failed = false;
  std::string refusals;
  for (const std::filesystem::path& file : DictionaryFiles(engine.EnginePath)) {
    if (!FileExists(file)) continue;
    try {
      std::string problem;
      combined.appendMatching(LoadDictionary(file, &problem));
      if (!problem.empty()) {
        engine.trace.event("startup", "dictionary refused: " + problem);
        refusals += "\n" + problem;
        failed = true;
      }
    } catch (...) {
      engine.trace.event("startup", "dictionary failed: " + file.string());
      failed = true;
    }
  }
  if (combined.empty()) combined.push_back(DictionaryEntry{});  // never matches
  if (failed)
    platform::dialog::showMessage("Load Error." + refusals, "", platform::dialog::Icon::Error);
  return combined;
}

// Flowing speech or the described rendering: MLUVIX_FLOW for this run, else [Voice] Flow of
// vetra.ini (the user's over the system's, default 0: described). "1" flows and "0" does not; any
// other value is traced and ignored: a bad MLUVIX_FLOW leaves the choice to the settings, a bad
// setting to the default.
bool flowChosen(Engine& engine) {
  const auto parse = [&](std::u16string_view value, const char* source) -> std::optional<bool> {
    const std::u16string v = platform::text::trimSpaces(value);
    if (v == u"1") return true;
    if (v == u"0") return false;
    engine.trace.event("startup", std::string(source) + ": \"" + platform::text::toUtf8(v) +
                                      "\" is neither 1 (flowing) nor 0 (described), ignored");
    return std::nullopt;
  };
  if (const char* env = std::getenv("MLUVIX_FLOW"); env && *env)
    if (auto flow = parse(platform::text::fromUtf8(env), "MLUVIX_FLOW")) return *flow;
  if (auto flow = parse(engine.GlobalSettings.Text(u"Voice", u"Flow"), "[Voice] Flow"))
    return *flow;
  return false;
}

// The user's settings file brought in line with GlobalSettings; the user's folders are made
// (private) only when something is to be written.
void SaveUserSettings(Engine& engine) {
  const std::filesystem::path file = engine.GlobalSettings.PathDefault();
  engine.GlobalSettings.SaveSetting([&] { createPrivateFolders(file.parent_path()); });
}

}  // namespace

std::vector<std::filesystem::path> DictionaryFiles(const std::filesystem::path& enginePath) {
  std::vector<std::filesystem::path> files;
  if (const auto user = UserConfigFolder(); !user.empty()) files.push_back(user / "dict.def");
  files.push_back(enginePath / "dict.def");
  const char* shipped = std::getenv("MLUVIX_SHIPPED_DICTIONARY");
  if (!shipped || std::strcmp(shipped, "off") != 0)
    files.push_back(ShippedDataFolder(enginePath) / "dict.def");
  // One file named twice (an engine folder that is also the user's) is read once, first.
  std::vector<std::filesystem::path> unique;
  for (const auto& file : files) {
    const auto same = [&](const std::filesystem::path& seen) {
      std::error_code ec;
      return seen == file || std::filesystem::equivalent(seen, file, ec);
    };
    if (std::find_if(unique.begin(), unique.end(), same) == unique.end()) unique.push_back(file);
  }
  return unique;
}

void StartEngine(Engine& engine, const std::filesystem::path& engineFolder) {
  // The engine starts once per run; a second call while it runs changes nothing.
  if (engine.phase == EnginePhase::Running) return;
  if (!engine.trace.enabled()) engine.trace.openFromEnvironment();
  engine.trace.event("startup", engineFolder.string());

  engine.EnginePath = withoutTrailingSeparator(engineFolder);
  // The user's own file is the main one (the one written back); the system's, in the
  // prefix's etc/mluvix, lies beneath it and is only read. A file that is no settings file (a
  // folder, a FIFO, too large) is read as missing and said once.
  const SettingsFiles settings = SettingsFilesFor(engine.EnginePath);
  engine.GlobalSettings.Init(settings.user.string(), "", settings.system.string());
  for (const std::string& problem : engine.GlobalSettings.Problems()) {
    engine.trace.event("startup", "settings ignored: " + problem);
    std::fprintf(stderr, "mluvix: settings ignored: %s\n", problem.c_str());
  }
  // Ended by a logout or a closed terminal, the process saves the settings first, as at a
  // normal shutdown.
  engine.settingsOnSignal.Start([&engine] { SaveUserSettings(engine); });
  engine.GlobalVoice = std::make_unique<LipsVoice>(engine);
  // MLUVIX_VOICE (a name beside the engine or a path without the extension) stands in for the
  // configured voice for this run only, so that a client choosing its own voice does not load
  // the configured one first.
  if (const char* chosen = std::getenv("MLUVIX_VOICE"); chosen && *chosen)
    engine.GlobalVoice->SelectVoiceFiles(VoiceFilesFor(engine.EnginePath, chosen));
  else
    engine.GlobalVoice->SelectVoice(engine.GlobalSettings.VoiceName());
  engine.queue.Flow = flowChosen(engine);
  HookWaveWindow(engine);
  engine.frontend.dictionary = loadDictionaries(engine);
  engine.phase = EnginePhase::Running;
}

void ShutdownEngine(Engine& engine) {
  if (engine.phase == EnginePhase::ShutDown) return;
  if (engine.phase == EnginePhase::NotStarted && !engine.GlobalVoice) return;
  engine.trace.event("shutdown", "");
  // Every step runs whatever the previous one did, so a failed settings write does not keep
  // the voice or its tick alive.
  ignoringErrors([&] { engine.settingsOnSignal.Stop(); });
  ignoringErrors([&] { SaveUserSettings(engine); });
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
