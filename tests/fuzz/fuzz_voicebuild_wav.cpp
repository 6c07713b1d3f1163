// SPDX-License-Identifier: GPL-3.0-or-later
// The voice builder's recording reader (libsndfile underneath): the input is the WAV file.
// It must not fault; a file it refuses throws std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tests/fuzz/FuzzFiles.h"
#include "tools/voicebuild/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = mluvix::fuzz::scratchFolder() / "input.wav";
  mluvix::fuzz::writeInput(file, data, size);
  try {
    const mluvix::voice::Recording r = mluvix::voice::readRecording(file);
    (void)r;
  } catch (const std::runtime_error&) {
  }
  return 0;
}
