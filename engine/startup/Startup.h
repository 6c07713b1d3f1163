// SPDX-License-Identifier: GPL-3.0-or-later
// Engine start-up and shutdown, run by the creation of the first App and the destruction of
// any App.
#pragma once

#include <filesystem>
#include <vector>

namespace mluvix {

struct Engine;

// Steps in order: EnginePath, settings (the user's vetra.ini over the system's beside the
// engine), GlobalVoice (starts the tick), SelectVoice, the wave window, the dictionaries of
// DictionaryFiles ("Load Error." when loading one throws).
void StartEngine(Engine& engine, const std::filesystem::path& engineFolder);

// The dictionaries in the order they are searched, the first match winning: the user's own
// (UserConfigFolder()/dict.def), the one beside the engine library (enginePath/dict.def, where
// a user's file always was), then the shipped one (ShippedDataFolder(enginePath)/dict.def).
// MLUVIX_SHIPPED_DICTIONARY=off leaves the shipped one out (tests of the letter rules alone).
std::vector<std::filesystem::path> DictionaryFiles(const std::filesystem::path& enginePath);
// Save settings (into the user's file, creating its folder), reset and release GlobalVoice,
// unload the wave window. Ignores every error.
void ShutdownEngine(Engine& engine);

// The folder of the shared library that holds this code (dladdr).
std::filesystem::path EngineLibraryFolder();

}  // namespace mluvix
