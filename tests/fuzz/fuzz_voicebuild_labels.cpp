// SPDX-License-Identifier: GPL-3.0-or-later
// The voice builder's label files and pitch-mark files: the input is the file, read as both.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tests/fuzz/FuzzFiles.h"
#include "tools/voicebuild/Festival.h"
#include "tools/voicebuild/UnitBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = mluvix::fuzz::scratchFolder() / "input.lab";
  mluvix::fuzz::writeInput(file, data, size);
  try {
    (void)mluvix::voice::ReadLabels(file);
  } catch (const std::exception&) {
  }
  try {
    (void)mluvix::voice::ReadMarkTimes(file);
  } catch (const std::exception&) {
  }
  return 0;
}
