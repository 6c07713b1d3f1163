// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's one state object. The library owns one per process; every subsystem receives
// it by reference and reads or writes the values it is entitled to.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/audio/AudioState.h"
#include "engine/frontend/Dictionary.h"
#include "engine/frontend/Numbers.h"
#include "engine/frontend/Transcribe.h"
#include "engine/queue/QueueState.h"
#include "engine/settings/SaveOnSignal.h"
#include "engine/settings/Setting.h"
#include "engine/startup/Trace.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"

namespace mluvix {

class LipsVoice;

struct FrontEndState {
  NumeralTables numerals;
  DecrementTable decrements{};
  DictionaryTable dictionary{DictionaryEntry{}};
  // The pronunciation layer (engine/frontend/LanguageLayer.h): the language whose layer is
  // before the dictionary, the dictionary without it, and the Slovak layer once read.
  std::string language = "cs";
  DictionaryTable withoutLayer;
  DictionaryTable slovakLayer;
};

enum class EnginePhase { NotStarted, Running, ShutDown };

struct Engine {
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EnginePhase phase = EnginePhase::NotStarted;
  std::filesystem::path EnginePath;  // folder of the engine library
  cSetting GlobalSettings;
  SaveOnSignal settingsOnSignal;  // SIGTERM and SIGHUP save GlobalSettings while running
  std::unique_ptr<LipsVoice> GlobalVoice;

  QueueState queue;
  VoiceParameters voiceParams;
  VoiceDatabase voice;
  FrontEndState frontend;
  RendererState renderer;
  AudioState audio;
  Trace trace;

  // Called after each named stage of a pipeline pass ("submit", "synthesise", "cut").
  std::function<void(const Engine&, std::string_view stage)> stageObserver;
  // The unit string of the word rendered last (for tools and the trace).
  std::u16string lastUnits;
};

}  // namespace mluvix
