#include "engine/startup/DataFolders.h"

#include <cstdlib>
#include <string_view>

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
  // A multiarch library folder (lib/x86_64-linux-gnu) sits one level deeper than lib/.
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

}  // namespace mluvix
