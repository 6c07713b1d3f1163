// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/api/EngineHost.h"

#include "engine/startup/Startup.h"

namespace mluvix {

namespace au = platform::automation;

EngineHost::EngineHost(std::filesystem::path engineFolder) : folder_(std::move(engineFolder)) {}

EngineHost::~EngineHost() {
  if (running()) ShutdownEngine(engine_);
}

bool EngineHost::onEngineThread() const {
  return owner_ && owner_->isCurrent();
}

void EngineHost::onEngineThreadLater(std::function<void()> task) const {
  if (owner_) owner_->invoke(std::move(task));
}

au::Status EngineHost::appCreated() {
  {
    std::lock_guard lock(ownerMutex_);
    if (!owner_) owner_ = std::make_unique<platform::loop::OwnerThread>();
    if (!owner_->isCurrent()) return au::wrongThread();
  }
  if (startAttempted_) return au::Status::success();
  startAttempted_ = true;
  try {
    StartEngine(engine_, folder_);
    engine_.phase = EnginePhase::Running;
    return au::Status::success();
  } catch (...) {
  }
  // A start-up that broke off leaves a half-built engine: take down what exists, and keep the
  // engine shut down, since the start-up runs once per load of the library.
  try {
    ShutdownEngine(engine_);
  } catch (...) {
  }
  engine_.phase = EnginePhase::ShutDown;
  return au::Status::error(au::kErrorCannotCreateObject, "the speech engine failed to start");
}

void EngineHost::appDestroyed() {
  if (!running()) return;
  try {
    ShutdownEngine(engine_);
  } catch (...) {
  }
  engine_.phase = EnginePhase::ShutDown;
}

EngineHost& EngineHost::processHost() {
  static EngineHost* host = new EngineHost(EngineLibraryFolder());
  return *host;
}

}  // namespace mluvix
