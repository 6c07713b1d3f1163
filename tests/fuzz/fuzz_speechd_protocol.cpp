// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-dispatcher module's reading of what the server sends: the byte stream is cut
// into commands and blocks the same way however it is split into reads, and every block goes
// through what the module does with it (SSML, character and key names, settings) without
// fault. The first byte chooses where the stream is split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "integration/speechd/Protocol.h"
#include "integration/speechd/SpokenKeys.h"
#include "integration/speechd/Ssml.h"
#include "integration/speechd/VoiceSettings.h"

namespace {

using namespace mluvix::speechd;

// Every command read, with a bare Command of the kind for each block start.
std::vector<Command> readCommands(std::string_view stream, std::size_t step) {
  std::vector<Command> seen;
  CommandReader reader(CommandReader::Handler{
      [&](CommandKind k) {
        seen.push_back(Command{k, {}, {}, false});
      },
      [&](const Command& c) {
        seen.push_back(c);
        VoiceSettings settings;
        switch (c.kind) {
          case CommandKind::Speak: {
            std::string text;
            for (const auto& b : c.body) text += b + "\n";
            for (const SpeechPiece& p : parseSsml(text)) {
              // Markup never reaches the engine: without entities no "<" is left.
              if (p.text.find('<') != std::string::npos && text.find('&') == std::string::npos)
                std::abort();
            }
            break;
          }
          case CommandKind::Char:
            for (const auto& b : c.body) spokenCharacter(b);
            break;
          case CommandKind::Key:
            for (const auto& b : c.body) spokenKey(b);
            break;
          case CommandKind::Set:
            for (const auto& b : c.body) {
              const std::size_t eq = b.find('=');
              if (eq != std::string::npos)
                applySetting(settings, b.substr(0, eq), b.substr(eq + 1));
            }
            if (engineTempo(settings) < -10 || engineTempo(settings) > 10) std::abort();
            if (engineVolume(settings) < 0 || engineVolume(settings) > 20) std::abort();
            break;
          default:
            break;
        }
      }});
  for (std::size_t i = 0; i < stream.size(); i += step) reader.feed(stream.substr(i, step));
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 17;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (readCommands(stream, stream.size() + 1) != readCommands(stream, step)) std::abort();
  return 0;
}
