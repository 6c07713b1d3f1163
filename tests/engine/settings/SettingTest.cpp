// The engine's settings file.
#include "engine/settings/Setting.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mluvix {
namespace {

// What SaveSetting writes when no file exists and no value was changed: all five settings, [Info]
// before [Voice], with CRLF line ends.
constexpr const char* kDefaultFile =
    "[Info]\r\nTextSize=20\r\nTextForegroundColor=16777215\r\nTextBackgroundColor=0\r\n"
    "Active=0\r\n[Voice]\r\nName=Male\r\n";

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

TEST_F(SettingsFile, NoFileGivesDefaultsAndSavingWritesTheDefaultFile) {
  cSetting s;
  s.Init(main_, "");
  EXPECT_EQ(s.InfoTextSize(), 20);
  EXPECT_EQ(s.InfoTextFC(), 16777215);
  EXPECT_EQ(s.InfoTextBC(), 0);
  EXPECT_EQ(s.InfoActive(), 0);
  EXPECT_EQ(s.VoiceName(), u"Male");
  EXPECT_FALSE(std::filesystem::exists(main_));  // reading creates nothing
  s.SaveSetting();
  EXPECT_EQ(read(main_), kDefaultFile);
  // Saving again changes nothing.
  s.SaveSetting();
  EXPECT_EQ(read(main_), kDefaultFile);
}

TEST_F(SettingsFile, ValuesAreReadAndWrittenBackNormalised) {
  struct Case {
    const char* name;
    std::string file;
    std::int32_t textSize, active;
    std::u16string voice;
    std::string written;
  };
  // A number is read from its leading digits: "0032pt" gives 32, and "abc" gives 0, whereas a
  // missing key gives the default 20. Saving keeps the file's own spelling of sections and keys,
  // its order and its line ends, but drops quotes and the spaces around "=". Missing keys are
  // added to the end of their section and a missing section to the end of the file. The byte 9E is
  // "ž" in Windows-1250 and is written back as the same byte.
  const std::vector<Case> cases = {
      {"quoted name", "[Info]\r\nTextSize=20\r\n[Voice]\r\nName=\"Female\"\r\n", 20, 0, u"Female",
       "[Info]\r\nTextSize=20\r\nTextForegroundColor=16777215\r\nTextBackgroundColor=0\r\n"
       "Active=0\r\n[Voice]\r\nName=Female\r\n"},
      {"no leading digit", "[Info]\r\nTextSize=abc\r\n", 0, 0, u"Male",
       "[Info]\r\nTextSize=0\r\nTextForegroundColor=16777215\r\nTextBackgroundColor=0\r\n"
       "Active=0\r\n[Voice]\r\nName=Male\r\n"},
      {"case, spaces, leading zeros, trailing text",
       "[INFO]\ntextsize = 0032pt\nACTIVE=1\n[voice]\nNAME =  Hlas 2  \n", 32, 1, u"Hlas 2",
       "[INFO]\ntextsize=32\nACTIVE=1\nTextForegroundColor=16777215\nTextBackgroundColor=0\n"
       "[voice]\nNAME=Hlas 2\n"},
      // A sign is read; the file gets the absolute value.
      {"negative", "[Info]\r\nTextSize=-5\r\nActive=-1\r\n", -5, -1, u"Male",
       "[Info]\r\nTextSize=5\r\nActive=1\r\nTextForegroundColor=16777215\r\n"
       "TextBackgroundColor=0\r\n[Voice]\r\nName=Male\r\n"},
      {"Windows-1250 name", "[Voice]\r\nName=Mu\x9E\r\n", 20, 0, u"Muž",
       "[Voice]\r\nName=Mu\x9E\r\n[Info]\r\nTextSize=20\r\nTextForegroundColor=16777215\r\n"
       "TextBackgroundColor=0\r\nActive=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites what the previous one saved, so the cases do not depend on each other.
    write(main_, c.file);
    cSetting s;
    s.Init(main_, "");
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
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
  // Only this value is changed, yet the save also adds TextForegroundColor and Active with their
  // defaults, since all five settings are written. The new keys follow "Custom=yes", the last key
  // of [Info], and do not slip into [Voice].
  s.InfoTextBC(255);
  s.SaveSetting();
  EXPECT_EQ(read(main_),
            "; Mluvix settings\r\n"
            "[Window]\r\n"
            "Left=10\r\n"
            "[Info]\r\n"
            "; size in points\r\n"
            "TextSize=24\r\n"
            "Custom=yes\r\n"
            "TextForegroundColor=16777215\r\n"
            "TextBackgroundColor=255\r\n"
            "Active=0\r\n"
            "[Voice]\r\n"
            "Name=Male\r\n"
            "; end\r\n");
}

TEST_F(SettingsFile, PropertiesAreStoredWithoutChecksAndSavedAsAbsoluteValues) {
  cSetting s;
  s.Init(main_, "");
  // This is the smallest 32-bit value, written as a subtraction because 2147483648 does not fit an
  // int. For the same reason the absolute value cannot be taken in 32 signed bits when saving.
  s.InfoTextSize(-2147483647 - 1);
  s.InfoTextFC(-16777215);
  s.InfoTextBC(7);
  s.InfoActive(-1);
  s.VoiceName(u"\"Ozvěna\"");
  EXPECT_EQ(s.InfoTextSize(), -2147483647 - 1);
  EXPECT_EQ(s.VoiceName(), u"\"Ozvěna\"");
  s.SaveSetting();
  EXPECT_EQ(read(main_),
            "[Info]\r\nTextSize=2147483648\r\nTextForegroundColor=16777215\r\n"
            "TextBackgroundColor=7\r\nActive=1\r\n[Voice]\r\nName=\"Ozv\xC4\x9Bna\"\r\n");
  // 2147483648 does not fit: it reads back as the largest value rather than wrapping.
  cSetting again;
  again.Init(main_, "");
  EXPECT_EQ(again.InfoTextSize(), 2147483647);
  // Quotes around a name are stored and saved as given but taken off on reading, so this name does
  // not come back as it was set. The new file holds it in UTF-8.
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
  // A section holding only a comment counts as empty, so in the "empty section" case [Info] still
  // comes from the main file.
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
    // The override file of the previous case must go, or the "no file" case would read it.
    std::filesystem::remove(app_);
    if (c.app) write(app_, *c.app);
    cSetting s;
    s.Init(main_, app_);
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
  }
  // Saving writes the main file only.
  write(app_, "[Voice]\r\nName=App\r\n");
  cSetting s;
  s.Init(main_, app_);
  s.SaveSetting();
  EXPECT_EQ(read(app_), "[Voice]\r\nName=App\r\n");
  // The name loaded from the override file is now the object's value, so saving puts it into the
  // main file in place of "Main".
  EXPECT_NE(read(main_).find("Name=App\r\n"), std::string::npos);
  EXPECT_NE(read(main_).find("TextSize=11\r\n"), std::string::npos);
}

// The system file is merged differently from the override file: the main file hides single keys of
// it, not whole sections.
TEST_F(SettingsFile, TheSystemFileLiesBeneathTheMainFileKeyByKey) {
  const std::string system = (folder_ / "system.ini").string();
  struct Case {
    const char* name;
    const char* systemFile;  // nullptr: no such file
    const char* mainFile;
    std::int32_t textSize, active;
    std::u16string voice;
  };
  // In the second case TextSize 44 comes from the main file, while Active 1 shows through from the
  // system file because the main file has no such key. A key present without a value still counts,
  // so "Name=" gives an empty name and not "Female".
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
    // A null pointer means the file is absent in that case; it must not reach write, which would
    // build a std::string from it.
    if (c.systemFile) write(system, c.systemFile);
    if (c.mainFile) write(main_, c.mainFile);
    cSetting s;
    s.Init(main_, "", system);
    EXPECT_EQ(s.InfoTextSize(), c.textSize);
    EXPECT_EQ(s.InfoActive(), c.active);
    EXPECT_EQ(s.VoiceName(), c.voice);
    s.SaveSetting();
    // The system's file is never written; the main file gets all five values.
    EXPECT_EQ(std::filesystem::exists(system), c.systemFile != nullptr);
    if (c.systemFile) {
      EXPECT_EQ(read(system), c.systemFile);
    }
    // This second object is given no system file, so equal values prove that the save copied the
    // merged result into the main file.
    cSetting again;
    again.Init(main_, "");
    EXPECT_EQ(again.InfoTextSize(), c.textSize);
    EXPECT_EQ(again.VoiceName(), c.voice);
  }
  // An override file still wins for the sections it has.
  write(app_, "[Voice]\r\nName=Prekryti\r\n");
  cSetting s;
  s.Init(main_, app_, system);
  EXPECT_EQ(s.VoiceName(), u"Prekryti");
}

TEST_F(SettingsFile, LayeredValuesOutsideTheFiveComeFromTheUsersFileFirst) {
  const SettingsFiles files{folder_ / "user.ini", folder_ / "system.ini"};
  EXPECT_EQ(ReadLayeredString(files, u"Audio", u"Device"), std::nullopt);
  write(files.system.string(), "[Audio]\r\nDevice=hw:1,0\r\n");
  // Section and key are found whatever their case: "audio" matches "[Audio]".
  EXPECT_EQ(ReadLayeredString(files, u"audio", u"device"), u"hw:1,0");
  write(files.user.string(), "[Voice]\nName=Male\n");
  // The user's file now exists but has no [Audio] section, so the search goes on to the system
  // file.
  EXPECT_EQ(ReadLayeredString(files, u"Audio", u"Device"), u"hw:1,0");
  write(files.user.string(), "[Audio]\nDevice=null\n");
  // Here "null" is ordinary text from the file; a value found nowhere is reported as nullopt.
  EXPECT_EQ(ReadLayeredString(files, u"Audio", u"Device"), u"null");
  EXPECT_EQ(ReadLayeredString(SettingsFiles{}, u"Audio", u"Device"), std::nullopt);
}

TEST_F(SettingsFile, UnusableFilesNeverFail) {
  // The main path is a folder: nothing can be read or written, and nothing throws.
  cSetting s;
  s.Init(folder_.string(), folder_.string());
  EXPECT_EQ(s.VoiceName(), u"Male");
  EXPECT_NO_THROW(s.SaveSetting());
  cSetting missingFolder;
  missingFolder.Init((folder_ / "none" / "vetra.ini").string(), "");
  EXPECT_NO_THROW(missingFolder.SaveSetting());
  // Saving does not create the folder its path names; the values are simply not stored.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none"));
  cSetting empty;
  empty.Init("", "");
  EXPECT_EQ(empty.InfoTextFC(), 16777215);
  EXPECT_NO_THROW(empty.SaveSetting());
}

}  // namespace
}  // namespace mluvix
