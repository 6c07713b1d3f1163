// Recordings made with the Czech voices of Festival: every unit is synthesised from phones
// with fixed lengths and a flat (or gliding) pitch, so that vowels come out long and steady.
// Festival runs in batch mode, many units per process, a few processes side by side.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/voicebuild/Inventory.h"

namespace mluvix::voice {

struct FestivalItem {
  std::string file;                 // base name inside the output folder (X.wav, X.pm)
  std::vector<Phone> phones;        // without the surrounding pauses
  double f0From = 100, f0To = 100;  // Hz at the start of the first and the end of the last phone
};

struct FestivalResult {
  // End time in seconds of every segment, pauses included, as Festival timed them.
  std::vector<std::pair<std::string, double>> segments;
};

// Leading and trailing pause around each item, seconds.
inline constexpr double kPauseSeconds = 0.15;

// Synthesises the items with the Festival voice (e.g. "czech_machac") into dir: X.wav and
// X.pm, the pitch marks Festival used (seconds, one a line). `jobs` processes run at once.
// Throws std::runtime_error when Festival cannot be run or leaves a file out.
std::vector<FestivalResult> SynthesiseWithFestival(
    const std::string& voice, const std::vector<FestivalItem>& items,
    const std::filesystem::path& dir, int jobs,
    const std::function<void(std::size_t done, std::size_t total)>& progress = {});

// Records the inventory (or the units named in `only`) into dir as uNNN.wav + uNNN.lab +
// uNNN.pm. Returns the number of units recorded.
std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           int jobs, const std::vector<std::u16string>& only = {},
                           const std::function<void(std::size_t, std::size_t)>& progress = {});

// Reads an X.pm file (times in seconds, one a line).
std::vector<double> ReadMarkTimes(const std::filesystem::path& path);

}  // namespace mluvix::voice
