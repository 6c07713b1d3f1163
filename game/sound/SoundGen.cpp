// SPDX-License-Identifier: GPL-3.0-or-later
// hadanka-soundgen FOLDER: writes the game's sound files (FOLDER/<name>.wav) at build time.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/sound/SoundDesign.h"

// Synthesizes the sounds in SoundNames() order and writes each to its own mono 16-bit WAV file,
// stopping with exit code 1 at the first file that fails; files finished before that stay in the
// folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hadanka-soundgen FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // With ec passed, a failure here does not throw; if the folder is still missing, sf_open fails
  // below and reports the path.
  std::filesystem::create_directories(folder, ec);
  for (std::string_view name : hadanka::sound::SoundNames()) {
    const auto samples = hadanka::sound::Synthesize(name);
    const std::string path = (folder / (std::string(name) + ".wav")).string();
    SF_INFO info{};
    info.samplerate = hadanka::sound::kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
      std::fprintf(stderr, "hadanka-soundgen: cannot write %s: %s\n", path.c_str(),
                   sf_strerror(nullptr));
      return 1;
    }
    // Counts single samples, not frames; a full write returns samples.size().
    const auto written =
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size())) {
      std::fprintf(stderr, "hadanka-soundgen: short write to %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
