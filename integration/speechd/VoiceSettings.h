// The speech settings the server sends with SET before each message, and what they become in
// the engine. The server's rate, pitch and volume run from -100 to 100 with 0 as the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mluvix::speechd {

struct VoiceSettings {
  int rate = 0;
  int pitch = 0;
  int volume = 0;
  std::string voiceType = "male1";  // male1 … female3, child_male, child_female
  std::string synthesisVoice;       // a name of LIST VOICES, or "" for none
  std::string language = "cs";
  bool spelling = false;  // spelling_mode=on: every character of a message by its name
};

// Applies one name=value line of SET. Returns false for a number that is not a whole decimal
// number within -100 … 100 (the setting is then unchanged); names the engine has no use for
// (punctuation, capitals) are accepted and ignored.
bool applySetting(VoiceSettings& settings, std::string_view name, std::string_view value);

// SetTempo's whole range: rate -100 … 100 becomes -10 … 10 (faster speech is a higher tempo).
std::int32_t engineTempo(const VoiceSettings& settings);
// The pitch: -100 … 100 becomes SetPitch 10 … -10. The engine's pitch lengthens every period
// by four samples per step, so a higher voice is a negative value; ten steps either way moves
// the default voices about an octave, as far as a voice stays a voice.
std::int32_t enginePitch(const VoiceSettings& settings);
// SetVolume in tenths: -100 is silence (0), 0 the voice as recorded (10), 100 twice as loud
// (20).
std::int32_t engineVolume(const VoiceSettings& settings);
// The engine voice: a synthesis voice named "Male", "Female", "Child" or "Male2" (any case)
// wins, then the voice type (female and child_female types pick "Female", child_male "Child",
// male2 and male3 "Male2"), else "Male".
std::string engineVoice(const VoiceSettings& settings);

}  // namespace mluvix::speechd
