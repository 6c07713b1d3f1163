// SPDX-License-Identifier: GPL-3.0-or-later
// The game's short sounds, made from a few tones at build time (hadanka-soundgen writes them
// as WAV files into the game's sound folder) and, for the fallback sound, at run time.
//
// Every sound is 16-bit mono at 22,050 samples per second, the engine's own rate, and peaks
// at kPeakLimit or below, well under the speech, so that no signal is louder than the voice.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hadanka::sound {

inline constexpr int kSampleRate = 22050;
// About -11 dB below full scale: speech peaks near full scale.
inline constexpr std::int16_t kPeakLimit = 9000;

// The names of the sound files the game plays, in the order of their first use.
std::span<const std::string_view> SoundNames();

// The samples of one named sound; empty for a name the game does not use.
std::vector<std::int16_t> Synthesize(std::string_view name);

// What the sound player plays in place of a missing file: a short, soft chime.
std::vector<std::int16_t> DefaultSoundSamples();

}  // namespace hadanka::sound
