// SPDX-License-Identifier: GPL-3.0-or-later
// The output module: the server's commands in, replies and events out. The reader side runs
// on the calling thread; speech runs on the Speaker's thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "integration/speechd/EventChannel.h"
#include "integration/speechd/Protocol.h"
#include "integration/speechd/Speaker.h"
#include "integration/speechd/VoiceSettings.h"

namespace mluvix::speechd {

// The module's configuration file (dotconf lines "Name value", "#" comments). Unknown names
// are ignored, as speech-dispatcher's own modules do.
struct ModuleConfig {
  std::chrono::milliseconds audioLead{200};  // MluvixAudioLead, 20 … 2000 ms
  bool flow = true;                          // MluvixFlow 1 (flowing) or 0 (described)
};
ModuleConfig readModuleConfig(const std::string& path);

class Module {
 public:
  Module(EventChannel& events, ModuleConfig config);
  ~Module();

  // Feeds bytes the server sent. Returns false once QUIT has been answered.
  bool feed(std::string_view bytes);
  // The server went away: speech stops and the engine is released.
  void close();

 private:
  void blockStarts(CommandKind kind);
  void command(const Command& c);
  void speak(const Command& c);

  EventChannel& events_;
  ModuleConfig config_;
  Speaker speaker_;
  CommandReader reader_;
  VoiceSettings settings_;
  bool quit_ = false;
};

// The module's main loop over two file descriptors: reads commands from in until QUIT or the
// end of input, writes to out. Returns the exit status.
int runModule(int in, int out, const ModuleConfig& config);

}  // namespace mluvix::speechd
