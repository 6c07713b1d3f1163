// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings made with the Czech voices of Festival: every unit is synthesised from phones
// with fixed lengths and a flat (or gliding) pitch, so that vowels come out long and steady.
// Festival runs in batch mode, a batch of units per process, a few processes side by side.
//
// Festival's Czech voices now and then write a recording with a burst of full-scale noise in
// it, always in a process that has already synthesised many units; which unit is hit depends
// on what the process did before (and even on the length of the output paths), and the same
// unit synthesised alone in a fresh process comes out clean. Every recording is therefore
// checked for such a burst, and a hit one is made again alone in a fresh process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/voicebuild/Inventory.h"

namespace mluvix::voice {

// Largest jump between neighbouring samples (full scale +-1) that a recording may have.
// Measured over every unit of both Czech voices in many runs at 32 kHz: vowels at most 0.18,
// consonants alone 0.5 (s), consonant + vowel 0.97 (ři, co); a noise burst jumps by 1.67 to
// 2.0, swinging between the two ends of the scale.
inline constexpr double kMaxJumpVowel = 0.6;
inline constexpr double kMaxJumpSpeech = 1.25;
// The pauses around an item, from 20 ms away from its phones on, are all but silent: jumps
// of at most 0.03 (0.09 nearer the phones). The bursts seen so far all fell there, 0.1 s into
// the trailing pause, some as small as 0.67.
inline constexpr double kMaxJumpPause = 0.2;
inline constexpr double kPauseMarginSeconds = 0.02;

struct FestivalItem {
  std::string file;                 // base name inside the output folder (X.wav, X.pm)
  std::vector<Phone> phones;        // without the surrounding pauses
  double f0From = 100, f0To = 100;  // Hz at the start of the first and the end of the last phone
  std::string name = {};            // for messages (UTF-8); the file name when empty
  double maxJump = kMaxJumpSpeech;  // a larger jump between samples marks a noise burst
};

struct FestivalResult {
  // End time in seconds of every segment, pauses included, as Festival timed them.
  std::vector<std::pair<std::string, double>> segments;
};

// Leading and trailing pause around each item, seconds.
inline constexpr double kPauseSeconds = 0.15;

// Items synthesised by one Festival process at most. Bursts come late in a long batch: with
// all of a voice's 181 recordings in four processes of about 45, most runs hit one.
inline constexpr std::size_t kFestivalBatch = 24;

// Runs one batch script with Festival, its standard output and errors into `output`. Returns
// false when Festival could not be run or failed.
using FestivalRunner =
    std::function<bool(const std::filesystem::path& script, const std::filesystem::path& output)>;

// `festival -b script >output 2>&1`.
bool RunFestivalProcess(const std::filesystem::path& script, const std::filesystem::path& output);

struct FestivalOptions {
  int jobs = 4;                        // processes at once
  std::size_t batch = kFestivalBatch;  // items per process at most
  int tries = 4;                       // fresh-process tries for an item with a noise burst
  FestivalRunner runner = RunFestivalProcess;
  std::function<void(std::size_t done, std::size_t total)> progress = {};
  // Told about every item made again, and why.
  std::function<void(const std::string&)> note = {};
  // Seconds by which a unit beginning with a sonorant (l m n ň j v, alone or in a pair) is
  // cut before Festival's boundary: for a voice whose boundaries lie late in the sonorant, so
  // that its start carries the transition from the vowel before it (RecordFestival).
  double sonorantLead = 0;
  // Seconds by which a voiceless fricative alone (f s š ch) ends before Festival's boundary:
  // for a voice whose fricatives fade out before it, which dips every join after them.
  double fricativeTrim = 0;
  // Consonants recorded between other vowels than the inventory's (CarrierOf): for a voice
  // whose balance of a consonant with its vowels the inventory's carrier does not keep.
  std::vector<ConsonantCarrier> carriers = {};
};

// A jump between neighbouring samples larger than a recording may have.
struct NoiseBurst {
  std::size_t at = 0;  // index of the sample after the largest jump
  double jump = 0;     // its size, full scale +-1
};

// The largest jump between neighbouring samples from..to (sample indices, to exclusive and
// clamped to the end), when it exceeds maxJump.
std::optional<NoiseBurst> FindNoiseBurst(const std::vector<double>& samples, double maxJump,
                                         std::size_t from = 0, std::size_t to = SIZE_MAX);

// A noise burst in the recording of an item as Festival timed it (`segments` with the
// leading and trailing pause): the pauses are held to kMaxJumpPause, the phones to
// item.maxJump.
std::optional<NoiseBurst> FindNoiseBurst(const std::vector<double>& samples, int rate,
                                         const FestivalItem& item, const FestivalResult& timing);

// Synthesises the items with the Festival voice (e.g. "czech_machac") into dir: X.wav and
// X.pm, the pitch marks Festival used (seconds, one a line). Recordings with a noise burst
// are made again, each alone in a fresh process. Throws std::runtime_error when Festival
// cannot be run, leaves a file out, or keeps putting a burst into an item.
std::vector<FestivalResult> SynthesiseWithFestival(const std::string& voice,
                                                   const std::vector<FestivalItem>& items,
                                                   const std::filesystem::path& dir,
                                                   const FestivalOptions& options);
std::vector<FestivalResult> SynthesiseWithFestival(
    const std::string& voice, const std::vector<FestivalItem>& items,
    const std::filesystem::path& dir, int jobs,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {});

// Records the inventory (or the units named in `only`) into dir as uNNN.wav + uNNN.lab +
// uNNN.pm. Returns the number of units recorded.
std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           const FestivalOptions& options,
                           const std::vector<std::u16string>& only = {});
std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           int jobs, const std::vector<std::u16string>& only = {},
                           const std::function<void(std::size_t, std::size_t)>& progress = {});

// Reads an X.pm file (times in seconds, one a line).
std::vector<double> ReadMarkTimes(const std::filesystem::path& path);

}  // namespace mluvix::voice
