// SPDX-License-Identifier: GPL-3.0-or-later
// An ALSA configuration made by a test: HOME points at a scratch folder whose .asoundrc makes
// the default PCM the file plugin over the null PCM, so the bytes ALSA is given land in a file
// the test can read. No sound card is touched.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mluvix::testing {

// Returns the file that will hold the raw bytes played on ALSA's default device.
inline std::filesystem::path useAlsaFileDevice(const std::string& name) {
  const auto home = std::filesystem::path(MLUVIX_BINARY_DIR) / "tests" / "scratch" /
                    (name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  const auto raw = home / "played.raw";
  std::filesystem::remove(raw);
  {
    std::ofstream rc(home / ".asoundrc");
    rc << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << raw.string()
       << "\"\n  format \"raw\"\n}\n";
  }
  setenv("HOME", home.c_str(), 1);
  return raw;
}

}  // namespace mluvix::testing
