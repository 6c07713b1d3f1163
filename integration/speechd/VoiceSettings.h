// SPDX-License-Identifier: GPL-3.0-or-later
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
// How fast the module's speech is against rate 0, engine tempo and time-scaling together: 3x
// at rate 100, 0.45x at -100, evenly on a log scale in between (+50 is 1.73x, -50 is 0.67x).
// Experienced screen-reader users listen at two to three times normal speed; the engine's
// tempo alone reaches 1.36x and 0.77x.
double speechSpeed(const VoiceSettings& settings);
// What the module's own time-scaling adds to the engine's tempo to reach speechSpeed: 1 where
// the engine's tempo is all there is (rate 0).
double timeScaleSpeed(const VoiceSettings& settings);
// Volume -100 is silence: no sample of the message is heard (the engine's volume 0 still lets
// the edges of some units through).
bool silent(const VoiceSettings& settings);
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
