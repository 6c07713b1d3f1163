// SPDX-License-Identifier: GPL-3.0-or-later
// The engine as the module drives it: created by its ProgID on a thread of the module's own,
// whose GLib context runs the engine's tick and its device notices, as any client's thread
// would. The reader thread hands it messages and stops; it reports marks and the end of each
// message on the event channel, and its sound reaches the channel through the owner device.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/speechd/EventChannel.h"
#include "integration/speechd/Ssml.h"
#include "integration/speechd/VoiceSettings.h"

namespace mluvix::speechd {

class Speaker {
 public:
  struct Options {
    // How far the module may run ahead of the server's playing: sound already handed over
    // cannot be taken back by a stop.
    std::chrono::milliseconds lead{200};
  };

  explicit Speaker(EventChannel& events);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Starts the engine's thread and creates the engine there. Returns false with the reason
  // when the engine cannot be created.
  bool start(const Options& options, std::string& error);
  bool started() const;

  // Speaks message id: its pieces in order, each mark reported once the sound before it has
  // gone to the server, and the end event after the last piece. Returns at once.
  void speak(std::uint64_t id, std::vector<SpeechPiece> pieces, VoiceSettings settings);
  // Stops message id at once (nothing more of it is handed over) and reports the stop or
  // pause. Returns at once; a message that has already ended is left alone.
  void stop(std::uint64_t id, Ending ending);

  // Releases the engine on its thread and joins it.
  void shutdown();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text of a piece as the engine takes it, cut into parts no longer than the engine's queue
// holds (at a space where there is one).
std::vector<std::u16string> engineTexts(const std::string& utf8);

}  // namespace mluvix::speechd
