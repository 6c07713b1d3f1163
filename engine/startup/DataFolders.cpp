// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/startup/DataFolders.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/text/Text.h"

namespace mluvix {

namespace {

// An environment variable that names an absolute folder; relative values are ignored, as the
// XDG base directory rules ask.
std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path folder(value);
  return folder.is_absolute() ? folder : std::filesystem::path{};
}

}  // namespace

std::filesystem::path ShippedDataFolder(const std::filesystem::path& engineFolder) {
  auto prefix = engineFolder.lexically_normal();
  if (!prefix.has_filename()) prefix = prefix.parent_path();
  // An installed engine's private folder (lib/mluvix) sits one level deeper than lib/, and so
  // does a multiarch library folder (lib/x86_64-linux-gnu); both may be combined.
  if (prefix.filename() == "mluvix") prefix = prefix.parent_path();
  if (std::string_view(prefix.filename().c_str()).find("-linux-") != std::string_view::npos)
    prefix = prefix.parent_path();
  return prefix.parent_path() / "share" / "mluvix";
}

std::filesystem::path UserConfigFolder() {
  if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty())
    return config / "mluvix";
  if (auto home = absoluteFromEnvironment("HOME"); !home.empty())
    return home / ".config" / "mluvix";
  return {};
}

std::filesystem::path VoiceFolderFor(const std::filesystem::path& engineFolder,
                                     std::u16string_view voiceName) {
  const std::filesystem::path shipped = ShippedDataFolder(engineFolder);
  const std::string name = platform::text::toUtf8(voiceName);
  std::error_code ec;
  for (const char* extension : {".idx", ".vce"})
    if (std::filesystem::is_regular_file(shipped / (name + extension), ec)) return shipped;
  return engineFolder;
}

}  // namespace mluvix
