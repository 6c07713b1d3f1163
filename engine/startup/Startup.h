// Engine start-up and shutdown, run by the creation of the first App and the destruction of
// any App.
#pragma once

#include <filesystem>

namespace mluvix {

struct Engine;

// Steps in order: EnginePath, settings (the user's vetra.ini over the system's beside the
// engine), GlobalVoice (starts the tick), SelectVoice, the wave
// window, the dictionary ("Load Error." when loading it throws).
void StartEngine(Engine& engine, const std::filesystem::path& engineFolder);
// Save settings (into the user's file, creating its folder), reset and release GlobalVoice, unload
// the wave window. Ignores every error.
void ShutdownEngine(Engine& engine);

// The folder of the shared library that holds this code (dladdr).
std::filesystem::path EngineLibraryFolder();

}  // namespace mluvix
