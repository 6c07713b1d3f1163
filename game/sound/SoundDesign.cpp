// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/sound/SoundDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hadanka::sound {
namespace {

using Buffer = std::vector<double>;

struct Note {
  double start = 0;    // seconds from the start of the sound
  double length = 0;   // seconds
  double freq = 0;     // Hz at the start
  double glideTo = 0;  // Hz at the end, 0 = no glide
  double amp = 1;
  double decay = 0.2;                          // time constant of the exponential fall, seconds
  std::array<double, 4> partials{1, 0, 0, 0};  // relative strength of harmonics 1..4
};

std::size_t samplesFor(double seconds) {
  return static_cast<std::size_t>(std::nearbyint(seconds * kSampleRate));
}

// Attack of 5 ms, exponential fall, and a 6 ms fade at the end so that no note clicks.
double envelope(double t, double length, double decay) {
  constexpr double attack = 0.005, release = 0.006;
  double e = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  if (length - t < release) e *= std::max(0.0, (length - t) / release);
  return e;
}

void addNote(Buffer& out, const Note& n) {
  const std::size_t first = samplesFor(n.start), count = samplesFor(n.length);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  double phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = n.glideTo > 0 ? n.freq + (n.glideTo - n.freq) * (t / n.length) : n.freq;
    phase += 2 * std::numbers::pi * f / kSampleRate;
    double v = 0;
    for (std::size_t h = 0; h < n.partials.size(); ++h)
      v += n.partials[h] * std::sin(phase * static_cast<double>(h + 1));
    out[first + i] += n.amp * envelope(t, n.length, n.decay) * v;
  }
}

// A dry rattle: bursts of filtered noise, like seeds in a small box. Deterministic.
void addRattle(Buffer& out, double start, int bursts, double spacing, double amp) {
  std::uint32_t seed = 0x2545F491u;
  double low = 0, band = 0;
  for (int b = 0; b < bursts; ++b) {
    const std::size_t first = samplesFor(start + b * spacing), count = samplesFor(spacing);
    if (out.size() < first + count) out.resize(first + count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double white = static_cast<double>(seed >> 8) / double(1u << 24) * 2 - 1;
      low += 0.35 * (white - low);  // keep the hiss soft
      band = low - 0.9 * band;
      const double t = static_cast<double>(i) / kSampleRate;
      out[first + i] += amp * (b == 0 ? 1.0 : 0.8) * envelope(t, spacing, 0.008) * band;
    }
  }
}

std::vector<std::int16_t> finish(const Buffer& in, double loudness) {
  double peak = 0;
  for (double v : in) peak = std::max(peak, std::abs(v));
  std::vector<std::int16_t> out(in.size());
  if (peak == 0) return out;
  const double scale = loudness * kPeakLimit / peak;
  std::transform(in.begin(), in.end(), out.begin(), [scale](double v) {
    return static_cast<std::int16_t>(std::nearbyint(v * scale));
  });
  return out;
}

// Equal-tempered pitches used below.
constexpr double G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50;
constexpr std::array<double, 4> kBell{1, 0.35, 0.12, 0.05};
constexpr std::array<double, 4> kSoftReed{1, 0, 0.3, 0};  // odd harmonics: hollow, not harsh

}  // namespace

std::span<const std::string_view> SoundNames() {
  static constexpr std::array<std::string_view, 9> kNames{
      "open", "success", "fail", "shake", "empty", "starttxt", "startttxt", "nothing", "letter"};
  return kNames;
}

std::vector<std::int16_t> Synthesize(std::string_view name) {
  Buffer b;
  if (name == "open") {
    // A list has been opened: three rising bell notes, 0.45 s.
    addNote(b, {0.00, 0.20, G4, 0, 0.9, 0.12, kBell});
    addNote(b, {0.09, 0.20, C5, 0, 0.9, 0.12, kBell});
    addNote(b, {0.18, 0.27, E5, 0, 1.0, 0.14, kBell});
    return finish(b, 0.9);
  }
  if (name == "success") {
    // A word typed right: a major arpeggio up to the octave that rings out, 0.75 s.
    addNote(b, {0.00, 0.18, C5, 0, 0.8, 0.10, kBell});
    addNote(b, {0.09, 0.18, E5, 0, 0.8, 0.10, kBell});
    addNote(b, {0.18, 0.18, G5, 0, 0.8, 0.10, kBell});
    addNote(b, {0.27, 0.48, C6, 0, 1.0, 0.20, kBell});
    return finish(b, 1.0);
  }
  if (name == "fail") {
    // A wrong letter: two falling low notes, 0.42 s; clear but not harsh.
    addNote(b, {0.00, 0.20, 311.13, 293.66, 1.0, 0.25, kSoftReed});
    addNote(b, {0.20, 0.22, 233.08, 207.65, 1.0, 0.25, kSoftReed});
    return finish(b, 0.85);
  }
  if (name == "shake") {
    // One step of the letter-reveal animation, played eight times in a row: 0.12 s.
    addRattle(b, 0.0, 4, 0.03, 1.0);
    return finish(b, 0.55);
  }
  if (name == "empty") {
    // An empty cell, or one of the last seconds of a timed game: a hollow knock, 0.1 s.
    addNote(b, {0.0, 0.10, 480, 320, 1.0, 0.03, {1, 0.2, 0, 0}});
    return finish(b, 0.7);
  }
  if (name == "starttxt") {
    // The cursor cannot go further, or the game is over: a soft double bump, 0.2 s.
    addNote(b, {0.00, 0.08, 294, 0, 1.0, 0.04, kSoftReed});
    addNote(b, {0.11, 0.09, 262, 0, 1.0, 0.04, kSoftReed});
    return finish(b, 0.8);
  }
  if (name == "startttxt") {
    // A typed character has no place: a short low buzz, 0.25 s, unlike any note above.
    addNote(b, {0.0, 0.25, 165, 160, 1.0, 0.12, {1, 0.5, 0.4, 0.3}});
    return finish(b, 0.75);
  }
  if (name == "nothing") {
    // A key that has nothing to do here: two quick taps on one mid note, 0.16 s. It is
    // neither the falling bump of the word's edge nor the buzz of a character with no place.
    addNote(b, {0.00, 0.06, 740, 0, 1.0, 0.02, {1, 0.1, 0, 0}});
    addNote(b, {0.09, 0.07, 740, 0, 0.8, 0.02, {1, 0.1, 0, 0}});
    return finish(b, 0.6);
  }
  if (name == "letter") {
    // A right letter while a screen reader reads the cells: one short bright tick, 0.07 s.
    addNote(b, {0.0, 0.07, 1318.5, 0, 1.0, 0.02, kBell});
    return finish(b, 0.55);
  }
  return {};
}

std::vector<std::int16_t> DefaultSoundSamples() {
  // A single soft chime of 0.15 s, so that a missing file is still heard as "something".
  Buffer b;
  addNote(b, {0.0, 0.15, 880, 0, 1.0, 0.06, kBell});
  return finish(b, 0.6);
}

}  // namespace hadanka::sound
