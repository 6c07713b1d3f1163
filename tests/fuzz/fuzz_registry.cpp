// SPDX-License-Identifier: GPL-3.0-or-later
// Class registry entry files: the input is the entry of "fuzz.app" in a registry folder of its
// own. A found entry has an absolute library path; the GUID reader meets the input too.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/automation/Registry.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto home = mluvix::fuzz::scratchFolder() / "share";
  std::filesystem::create_directories(home / "automation" / "classes");
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", home.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entry =
      mluvix::fuzz::scratchFolder() / "share" / "automation" / "classes" / "fuzz.app";
  mluvix::fuzz::writeInput(entry, data, size);
  if (const auto found = platform::automation::findClass("FUZZ.app"))
    if (!found->library.is_absolute()) __builtin_trap();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto guid = platform::automation::Guid::parse(text))
    if (platform::automation::Guid::parse(guid->toString()) != guid) __builtin_trap();
  return 0;
}
