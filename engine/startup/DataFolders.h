// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine finds its files. The engine library lies in <prefix>/lib (build/lib in the
// build tree, <prefix>/lib/mluvix when installed); its read-only data (voices,
// the shipped pronunciation dictionary) lies in <prefix>/share/mluvix; a user's own settings and
// dictionary lie in $XDG_CONFIG_HOME/mluvix, over the system's files.
#pragma once

#include <filesystem>
#include <string_view>

namespace mluvix {

// <prefix>/share/mluvix for an engine library in <prefix>/lib or <prefix>/lib/<triplet>, or in
// the private folder mluvix below either.
std::filesystem::path ShippedDataFolder(const std::filesystem::path& engineFolder);

// $XDG_CONFIG_HOME/mluvix, or ~/.config/mluvix when the variable is unset or not absolute;
// empty when neither gives an absolute folder (no home at all).
std::filesystem::path UserConfigFolder();

// The folder that holds the voice named voiceName (N.idx + N.vce): the shipped data folder
// when either file of the voice lies there, otherwise the engine's own folder, where voices
// were kept before and may still be.
std::filesystem::path VoiceFolderFor(const std::filesystem::path& engineFolder,
                                     std::u16string_view voiceName);

}  // namespace mluvix
