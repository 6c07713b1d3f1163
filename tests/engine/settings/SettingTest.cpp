// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's settings file.
#include "engine/settings/Setting.h"
#include "platform/profile/Profile.h"
#include "platform/text/Text.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mluvix {
namespace {

// Each test starts in an empty scratch folder. main_ and app_ are only paths, so a file is missing
// until the test writes it. Contents are compared byte for byte, because line ends, key spelling
// and encoding are part of what saving must keep.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-set");
    main_ = (folder_ / "vetra.ini").string();
    app_ = (folder_ / "app.ini").string();
  }
  void TearDown() override { mluvix::testing::removeScratchFolder(folder_); }
  static void write(const std::string& file, const std::string& bytes) {
    // The temporary stream replaces any earlier content and closes at the end of the statement, so
    // the bytes are in the file before the next Init reads it.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, so a comparison with expected content then
  // fails plainly.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;
  std::string main_;
  std::string app_;
};

TEST_F(SettingsFile, NoFileGivesDefaultsAndSavingWritesOnlyWhatDiffers) {
  cSetting s;
  s.Init(main_, "");
  EXPECT_EQ(s.InfoTextSize(), 20);
  EXPECT_EQ(s.InfoTextFC(), 16777215);
  EXPECT_EQ(s.InfoTextBC(), 0);
  EXPECT_EQ(s.InfoActive(), 0);
  EXPECT_EQ(s.VoiceName(), u"Male");
  EXPECT_EQ(s.Text(u"Audio", u"Device"), u"default");
  s.SaveSetting();
  EXPECT_FALSE(std::filesystem::exists(main_));  // nothing differs: nothing is created
  s.VoiceName(u"Female");
  s.SaveSetting();
  EXPECT_EQ(read(main_), "[Voice]\r\nName=Female\r\n");
  // Saving again changes nothing; setting the default back removes the key.
  s.SaveSetting();
  EXPECT_EQ(read(main_), "[Voice]\r\nName=Female\r\n");
  s.VoiceName(u"Male");
  s.SaveSetting();
  EXPECT_EQ(read(main_), "[Voice]\r\n");
}

TEST_F(SettingsFile, ValuesAreReadAndChangedOnesWrittenNormalised) {
  struct Case {
    const char* name;
    std::string file;
    std::int32_t textSize, active;
    std::u16string voice;
    std::string written;  // after TextSize is set to its value negated, when that differs
  };
  const std::vector<Case> cases = {
      {"quoted name", "[Info]\r\nTextSize=21\r\n[Voice]\r\nName=\"Female\"\r\n", 21, 0, u"Female",
       "[Info]\r\nTextSize=21\r\n[Voice]\r\nName=\"Female\"\r\n"},
      {"no leading digit", "[Info]\r\nTextSize=abc\r\n", 0, 0, u"Male",
       "[Info]\r\nTextSize=abc\r\n"},
      {"case, spaces, leading zeros, trailing text",
       "[INFO]\ntextsize = 0032pt\nACTIVE=1\n[voice]\nNAME =  Hlas 2  \n", 32, 1, u"Hlas 2",
       "[INFO]\ntextsize=32\nACTIVE=1\n[voice]\nNAME =  Hlas 2  \n"},
      // A sign is read; the file gets the absolute value.
      {"negative", "[Info]\r\nTextSize=-5\r\nActive=-1\r\n", -5, -1, u"Male",
       "[Info]\r\nTextSize=5\r\nActive=-1\r\n"},
      {"Windows-1250 name", "[Voice]\r\nName=Mu\x9E\r\n", 20, 0, u"Muž",
       "[Voice]\r\nName=Mu\x9E\r\n"},  // -20 is written as 20, the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(main_, c.file);
    cSetting s;
    s.Init(main_, "");
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
    s.SaveSetting();
    EXPECT_EQ(read(main_), c.file);  // every value stands in the file already
    s.InfoTextSize(-c.textSize);
    s.SaveSetting();
    EXPECT_EQ(read(main_), c.written);
  }
}

TEST_F(SettingsFile, OtherSectionsAndCommentsAreKept) {
  write(main_,
        "; Mluvix settings\r\n"
        "[Window]\r\n"
        "Left=10\r\n"
        "[Info]\r\n"
        "; size in points\r\n"
        "TextSize=24\r\n"
        "Custom=yes\r\n"
        "[Voice]\r\n"
        "Name=Male\r\n"
        "; end\r\n");
  cSetting s;
  s.Init(main_, "");
  s.InfoTextBC(255);
  s.SaveSetting();
  // The changed value is added; Name=Male says what the system says and goes.
  EXPECT_EQ(read(main_),
            "; Mluvix settings\r\n"
            "[Window]\r\n"
            "Left=10\r\n"
            "[Info]\r\n"
            "; size in points\r\n"
            "TextSize=24\r\n"
            "Custom=yes\r\n"
            "TextBackgroundColor=255\r\n"
            "[Voice]\r\n"
            "; end\r\n");
}

TEST_F(SettingsFile, PropertiesAreStoredWithoutChecksAndSavedAsAbsoluteValues) {
  cSetting s;
  s.Init(main_, "");
  s.InfoTextSize(-2147483647 - 1);
  s.InfoTextFC(-16777215);
  s.InfoTextBC(7);
  s.InfoActive(-1);
  s.VoiceName(u"\"Ozvěna\"");
  EXPECT_EQ(s.InfoTextSize(), -2147483647 - 1);
  EXPECT_EQ(s.InfoTextFC(), -16777215);
  EXPECT_EQ(s.VoiceName(), u"\"Ozvěna\"");
  s.SaveSetting();
  // -16777215 is written as 16777215, the default: the key is not written.
  EXPECT_EQ(read(main_),
            "[Info]\r\nTextSize=2147483648\r\nTextBackgroundColor=7\r\nActive=1\r\n"
            "[Voice]\r\nName=\"Ozv\xC4\x9Bna\"\r\n");
  // 2147483648 does not fit: it reads back as the largest value rather than wrapping.
  cSetting again;
  again.Init(main_, "");
  EXPECT_EQ(again.InfoTextSize(), 2147483647);
  EXPECT_EQ(again.VoiceName(), u"Ozvěna");
}

TEST_F(SettingsFile, OverrideFileSuppliesSectionsItHas) {
  write(main_, "[Info]\r\nTextSize=11\r\nActive=1\r\n[Voice]\r\nName=Main\r\n");
  struct Case {
    const char* name;
    std::optional<std::string> app;  // nullopt: no such file
    std::int32_t textSize, active;
    std::u16string voice;
  };
  const std::vector<Case> cases = {
      // A non-empty section in the override file wins for every key of that section; a key it
      // lacks gets the default, not the main file's value.
      {"Info only", "[info]\r\nTextSize=99\r\n", 99, 0, u"Main"},
      {"Voice only", "[Voice]\r\nName=App\r\n", 11, 1, u"App"},
      {"empty section", "[Info]\r\n; nothing\r\n[Voice]\r\nName=App\r\n", 11, 1, u"App"},
      {"no file", std::nullopt, 11, 1, u"Main"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(app_);
    if (c.app) write(app_, *c.app);
    cSetting s;
    s.Init(main_, app_);
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
  }
  // Saving writes the main file only: the override's value, which differs from the default.
  write(app_, "[Voice]\r\nName=App\r\n");
  cSetting s;
  s.Init(main_, app_);
  s.SaveSetting();
  EXPECT_EQ(read(app_), "[Voice]\r\nName=App\r\n");
  EXPECT_EQ(read(main_), "[Info]\r\nTextSize=11\r\nActive=1\r\n[Voice]\r\nName=App\r\n");
}

TEST_F(SettingsFile, TheSystemFileLiesBeneathTheMainFileKeyByKey) {
  const std::string system = (folder_ / "system.ini").string();
  struct Case {
    const char* name;
    const char* systemFile;  // nullptr: no such file
    const char* mainFile;
    std::int32_t textSize, active;
    std::u16string voice;
  };
  const Case cases[] = {
      {"system only", "[Info]\r\nTextSize=30\r\n[Voice]\r\nName=Female\r\n", nullptr, 30, 0,
       u"Female"},
      {"main over system, key by key", "[Info]\r\nTextSize=30\r\nActive=1\r\n",
       "[Info]\nTextSize=44\n[Voice]\nName=Vlastni\n", 44, 1, u"Vlastni"},
      {"an empty main value is a value", "[Voice]\r\nName=Female\r\n", "[Voice]\nName=\n", 20, 0,
       u""},
      {"neither", nullptr, nullptr, 20, 0, u"Male"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(system);
    std::filesystem::remove(main_);
    if (c.systemFile) write(system, c.systemFile);
    if (c.mainFile) write(main_, c.mainFile);
    cSetting s;
    s.Init(main_, "", system);
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
    s.SaveSetting();
    // The system's file is never written; the main file keeps what differs from it.
    EXPECT_EQ(std::filesystem::exists(system), c.systemFile != nullptr);
    if (c.systemFile) {
      EXPECT_EQ(read(system), c.systemFile);
    }
    EXPECT_EQ(std::filesystem::exists(main_), c.mainFile != nullptr);
    cSetting again;
    again.Init(main_, "", system);
    EXPECT_EQ(again.InfoTextSize(), c.textSize);
    EXPECT_EQ(again.VoiceName(), c.voice);
  }
  // A value of the user's that the system's file now says too leaves the user's file.
  write(system, "[Info]\r\nTextSize=44\r\n");
  write(main_, "[Info]\nTextSize=44\nActive=3\n");
  {
    cSetting s;
    s.Init(main_, "", system);
    s.SaveSetting();
  }
  EXPECT_EQ(read(main_), "[Info]\nActive=3\n");
  // An override file still wins for the sections it has.
  write(app_, "[Voice]\r\nName=Prekryti\r\n");
  cSetting s;
  s.Init(main_, app_, system);
  EXPECT_EQ(s.VoiceName(), u"Prekryti");
}

TEST_F(SettingsFile, KeysOutsideTheFiveAreLayeredTheSameWay) {
  const std::string system = (folder_ / "system.ini").string();
  write(system, "[Audio]\r\nDevice=hw:1,0\r\n");
  cSetting s;
  s.Init(main_, "", system);
  EXPECT_EQ(s.Text(u"Audio", u"Device"), u"hw:1,0");
  write(main_, "[audio]\ndevice=null\n");
  s.Init(main_, "", system);
  EXPECT_EQ(s.Text(u"Audio", u"Device"), u"null");
}

// The system's file as installed: every key commented out at its default, so that it changes
// nothing until the administrator removes a ";".
TEST_F(SettingsFile, TheSystemsTemplateNamesEveryKeyAtItsDefaultAndSetsNothing) {
  const std::string text = SystemSettingsTemplate();
  const auto asWritten = platform::profile::Document::fromBytes(text);
  std::string uncommented;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at + 1);
    if (line.size() > 1 && line[0] == ';' && line[1] != ' ' && line.find('=') != std::string::npos)
      line.erase(0, 1);
    uncommented += line;
    at = end + 1;
  }
  const auto opened = platform::profile::Document::fromBytes(uncommented);
  for (const SettingKey& k : kSettingKeys) {
    SCOPED_TRACE(platform::text::toUtf8(k.key));
    EXPECT_EQ(asWritten.readString(k.section, k.key), std::nullopt);
    EXPECT_EQ(opened.readString(k.section, k.key), std::u16string(k.defaultValue));
  }
}

TEST(SystemSettingsFolder, IsTheEtcFolderOfTheEnginesPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/lib/mluvix", "/etc/mluvix"},
      {"/usr/lib/x86_64-linux-gnu/mluvix", "/etc/mluvix"},
      {"/usr/local/lib/mluvix", "/usr/local/etc/mluvix"},
      {"/opt/skola/lib/mluvix/", "/opt/skola/etc/mluvix"},
      {"/home/u/src/build/lib", "/home/u/src/build/etc/mluvix"},
  };
  for (const auto& [engine, expected] : cases)
    EXPECT_EQ(SystemSettingsFolder(engine), std::filesystem::path(expected)) << engine;
  EXPECT_EQ(SystemSettingsFolder(""), std::filesystem::path());
}

TEST_F(SettingsFile, UnusableFilesNeverFail) {
  // The main path is a folder: nothing can be read or written, and nothing throws.
  cSetting s;
  s.Init(folder_.string(), folder_.string());
  EXPECT_EQ(s.VoiceName(), u"Male");
  s.VoiceName(u"Female");
  EXPECT_NO_THROW(s.SaveSetting());
  // Each file that is no settings file is named once, with the reason.
  EXPECT_EQ(s.Problems(),
            (std::vector<std::string>(2, folder_.string() + " is not a regular file")));
  cSetting missingFolder;
  missingFolder.Init((folder_ / "none" / "vetra.ini").string(), "");
  missingFolder.InfoActive(1);
  EXPECT_NO_THROW(missingFolder.SaveSetting());
  EXPECT_TRUE(missingFolder.Problems().empty());  // a missing file is no problem
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none"));
  cSetting empty;
  empty.Init("", "");
  EXPECT_EQ(empty.InfoTextFC(), 16777215);
  EXPECT_NO_THROW(empty.SaveSetting());
}

}  // namespace
}  // namespace mluvix
