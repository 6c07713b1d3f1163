// SPDX-License-Identifier: GPL-3.0-or-later
// The holder of the engine state object and its life: start-up with the first App, shutdown
// with the destruction of any App, and never a second start-up for the same host.
//
// The library's exported factory uses the process-wide host (one per load of the library, the
// one library-level global); tests make hosts of their own with an engine folder of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/Engine.h"
#include "platform/automation/Automation.h"
#include "platform/loop/Loop.h"

namespace mluvix {

class EngineHost {
 public:
  explicit EngineHost(std::filesystem::path engineFolder);
  // Shuts a still running engine down, so that a host that goes away saves its settings.
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  Engine& engine() { return engine_; }
  const std::filesystem::path& engineFolder() const { return folder_; }
  bool running() const { return engine_.phase == EnginePhase::Running; }

  // Called by the creation of every App: the first call runs the start-up and makes the calling
  // thread the engine's thread. Fails when the start-up itself failed (the engine is then shut
  // down for good) and, with the wrong-thread status, on any other thread.
  platform::automation::Status appCreated();
  // Called by the destruction of every App: shuts the engine down when it runs.
  void appDestroyed();

  // Whether the calling thread is the engine's: the thread of the first App. Every call that
  // touches the engine is refused on any other thread (the engine has no locks).
  bool onEngineThread() const;
  // Runs task on the engine's thread the next time it dispatches (at once when called there).
  void onEngineThreadLater(std::function<void()> task) const;

  // The host of this library (engine folder: the folder of the library). Created on first use
  // and never destroyed: at process exit a client that still holds an App must not find the
  // engine gone under it, and the engine's timers must not outlive the main context.
  static EngineHost& processHost();

 private:
  std::filesystem::path folder_;
  Engine engine_;
  bool startAttempted_ = false;
  // Set once, under the mutex, by the first App's creation; every later App is created through
  // the mutex too, so any thread holding an App sees it set.
  std::mutex ownerMutex_;
  std::unique_ptr<platform::loop::OwnerThread> owner_;
};

}  // namespace mluvix
