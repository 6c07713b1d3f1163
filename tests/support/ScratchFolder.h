// SPDX-License-Identifier: GPL-3.0-or-later
// Fresh folders for tests under the system's temporary folder, one per fixture, so that tests
// running in parallel processes never share a file.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace mluvix::testing {

// Creates /tmp/<tag>-XXXXXX (a unique name) and returns it.
inline std::filesystem::path makeScratchFolder(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a folder for " + tag);
  return templ;
}

// Removes the folder and everything in it, also what a test left without write permission.
inline void removeScratchFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(folder, ec);
}

}  // namespace mluvix::testing
