// Where the engine finds its files. The engine library lies in <prefix>/lib (build/lib in the
// build tree, /usr/lib/<triplet> or /usr/local/lib when installed); its read-only data (voices,
// the shipped pronunciation dictionary) lies in <prefix>/share/mluvix; a user's own settings and
// dictionary lie in $XDG_CONFIG_HOME/mluvix, over the system's files.
#pragma once

#include <filesystem>

namespace mluvix {

// <prefix>/share/mluvix for an engine library in <prefix>/lib or <prefix>/lib/<triplet>.
std::filesystem::path ShippedDataFolder(const std::filesystem::path& engineFolder);

// $XDG_CONFIG_HOME/mluvix, or ~/.config/mluvix when the variable is unset or not absolute;
// empty when neither gives an absolute folder (no home at all).
std::filesystem::path UserConfigFolder();

}  // namespace mluvix
