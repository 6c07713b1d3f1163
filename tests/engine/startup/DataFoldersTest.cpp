// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine finds its files: the shipped data folder for each place an engine library
// may lie, the user's settings folder, and the folder a voice is loaded from.
#include "engine/startup/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace mluvix {
namespace {

TEST(ShippedDataFolder, IsShareMluvixOfTheEnginesPrefix) {
  struct Case {
    const char* engineFolder;
    const char* expected;
  };
  const Case cases[] = {
      {"/work/build/lib", "/work/build/share/mluvix"},  // the build tree
      {"/work/build/lib/", "/work/build/share/mluvix"},
      {"/usr/local/lib", "/usr/local/share/mluvix"},
      {"/usr/lib/mluvix", "/usr/share/mluvix"},  // the package's private folder
      {"/usr/lib/x86_64-linux-gnu", "/usr/share/mluvix"},
      {"/usr/lib/aarch64-linux-gnu/mluvix", "/usr/share/mluvix"},
      {"/opt/hadanka/bin/../lib/mluvix", "/opt/hadanka/share/mluvix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineFolder);
    EXPECT_EQ(ShippedDataFolder(c.engineFolder), std::filesystem::path(c.expected));
  }
}

TEST(UserConfigFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* config;  // XDG_CONFIG_HOME, nullptr: unset
    const char* home;    // HOME, nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {"/home/zak/.cfg", "/home/zak", "/home/zak/.cfg/mluvix"},
      {nullptr, "/home/zak", "/home/zak/.config/mluvix"},
      {"", "/home/zak", "/home/zak/.config/mluvix"},
      {"relative/cfg", "/home/zak", "/home/zak/.config/mluvix"},  // relative values are ignored
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto config = saved("XDG_CONFIG_HOME"), home = saved("HOME");
  auto put = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    put("XDG_CONFIG_HOME", c.config ? std::optional<std::string>(c.config) : std::nullopt);
    put("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    EXPECT_EQ(UserConfigFolder(), std::filesystem::path(c.expected));
  }
  put("XDG_CONFIG_HOME", config);
  put("HOME", home);
}

TEST(VoiceFolderFor, PrefersTheShippedDataFolderAndKeepsAVoiceBesideTheEngine) {
  const auto prefix = mluvix::testing::makeScratchFolder("mluvix-voices");
  const auto lib = prefix / "lib";
  const auto shipped = prefix / "share" / "mluvix";
  std::filesystem::create_directories(lib);
  std::filesystem::create_directories(shipped);
  auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << ""; };

  EXPECT_EQ(VoiceFolderFor(lib, u"Male"), lib);  // found nowhere: where voices always were
  touch(lib / "Male.idx");
  EXPECT_EQ(VoiceFolderFor(lib, u"Male"), lib);  // only beside the engine
  touch(shipped / "Male.vce");
  EXPECT_EQ(VoiceFolderFor(lib, u"Male"), shipped);  // either file of the voice will do
  EXPECT_EQ(VoiceFolderFor(lib, u"Female"), lib);
  std::filesystem::create_directory(shipped / "Hlas.idx");  // a folder is no voice file
  EXPECT_EQ(VoiceFolderFor(lib, u"Hlas"), lib);
  touch(shipped / "Žena.idx");
  EXPECT_EQ(VoiceFolderFor(lib, u"Žena"), shipped);
  mluvix::testing::removeScratchFolder(prefix);
}

}  // namespace
}  // namespace mluvix
