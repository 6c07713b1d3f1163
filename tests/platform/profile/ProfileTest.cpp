// SPDX-License-Identifier: GPL-3.0-or-later
// Initialisation files: reading and writing with Windows semantics.
#include "platform/profile/Profile.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace profile = platform::profile;

namespace {

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-ini");
    file_ = folder_ / "test.ini";
  }
  void TearDown() override { mluvix::testing::removeScratchFolder(folder_); }
  void write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string read() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;
  std::filesystem::path file_;
};

TEST_F(IniFile, ReadsStringsAsThePlatformDoes) {
  write(
      "; comment\r\n"
      "[Voice]\r\n"
      "Name=\"Male\"\r\n"
      "  Spaced  =   two words   \r\n"
      "Inner=a\"b\"c\r\n"
      "One=\"\r\n"
      "Empty=\r\n"
      "Twice=first\r\n"
      "Twice=second\r\n"
      "Long=" +
      std::string(2000, 'x') +
      "\r\n"
      "# hashed=1\r\n"
      "[\xC5\x98"
      "E\xC4\x8C]\r\n"  // [ŘEČ] in UTF-8
      "Key=utf\r\n");
  struct Case {
    std::u16string section, key;
    std::optional<std::u16string> value;
  };
  const std::vector<Case> cases = {
      {u"Voice", u"Name", u"Male"},           // surrounding quotes stripped
      {u"VOICE", u"NAME", u"Male"},           // sections and keys match without case
      {u"voice", u"spaced", u"two words"},    // blanks around key and value trimmed
      {u"Voice", u"Inner", u"a\"b\"c"},       // only surrounding quotes go
      {u"Voice", u"One", u"\""},              // a lone quote is not a pair
      {u"Voice", u"Empty", u""},              // present but empty
      {u"Voice", u"Twice", u"first"},         // of a key given twice, the first
      {u"Voice", u"Missing", std::nullopt},   // missing key
      {u"Nothing", u"Name", std::nullopt},    // missing section
      {u"Voice", u"# hashed", std::nullopt},  // comment lines hold no keys
      {u"řeč", u"key", u"utf"},               // case folded beyond ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile::readString(file_, c.section, c.key), c.value)
        << std::string(c.key.begin(), c.key.end());
  }
  const auto value = profile::readString(file_, u"Voice", u"Long");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->size(), 1023u);
}

TEST_F(IniFile, MissingFileReadsAsNothing) {
  EXPECT_EQ(profile::readString(file_, u"Info", u"TextSize"), std::nullopt);
  EXPECT_EQ(profile::readInt(file_, u"Info", u"TextSize"), std::nullopt);
  EXPECT_EQ(profile::readSection(file_, u"Info"), u"");
  EXPECT_FALSE(std::filesystem::exists(file_));  // reading never creates it
}

TEST_F(IniFile, ReadsIntegersFromTheLeadingDigits) {
  write(
      "[Info]\nA=20\nB=abc\nC=12px\nD=-7\nE=\"42\"\nF=\nG=99999999999\nH=-99999999999\nI=007\n"
      "J=-\nK=+5\nL= 3\n");
  const std::vector<std::pair<std::u16string, std::optional<std::int32_t>>> cases = {
      {u"A", 20},          {u"B", 0}, {u"C", 12},         {u"D", -7},
      {u"E", 42},          {u"F", 0}, {u"G", 2147483647}, {u"H", -2147483647 - 1},
      {u"I", 7},           {u"J", 0}, {u"K", 0},          {u"L", 3},
      {u"Z", std::nullopt}};
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(profile::readInt(file_, u"info", key), value) << char(key[0]);
  }
}

TEST_F(IniFile, SectionListsItsEntriesInFileOrder) {
  write("[A]\r\nx=1\r\n; note\r\ny=\"2\"\r\nnoequals\r\n[B]\r\n[C]\r\nz=3\r\n[a]\r\nw=4\r\n");
  EXPECT_EQ(profile::readSection(file_, u"a"), u"x=1\ny=\"2\"\nw=4\n");
  EXPECT_EQ(profile::readSection(file_, u"B"), u"");
  EXPECT_EQ(profile::readSection(file_, u"D"), u"");
}

TEST_F(IniFile, WritingCreatesTheFileInTheDefaultForm) {
  ASSERT_TRUE(profile::writeString(file_, u"Info", u"TextSize", u"20"));
  ASSERT_TRUE(profile::writeString(file_, u"Info", u"Active", u"0"));
  ASSERT_TRUE(profile::writeString(file_, u"Voice", u"Name", u"Male"));
  EXPECT_EQ(read(), "[Info]\r\nTextSize=20\r\nActive=0\r\n[Voice]\r\nName=Male\r\n");
}

TEST_F(IniFile, WritingKeepsEverythingElse) {
  const std::string before =
      "; head comment\n"
      "\n"
      "[Other]\n"
      "# hash comment\n"
      "Key = kept  \n"
      "line without equals\n"
      "[info]\n"
      "textsize=\"5\"\n"
      "; inside comment\n"
      "Extra=1\n"
      "\n"
      "; comment before next section\n"
      "[Tail]\n"
      "T=1\n"
      "; last comment";
  write(before);
  ASSERT_TRUE(profile::writeString(file_, u"INFO", u"TEXTSIZE", u"20"));  // replaced in place
  ASSERT_TRUE(profile::writeString(file_, u"Info", u"Active", u"0"));     // after the last key
  ASSERT_TRUE(profile::writeString(file_, u"Voice", u"Name", u"Male"));   // new section at end
  EXPECT_EQ(read(),
            "; head comment\n"
            "\n"
            "[Other]\n"
            "# hash comment\n"
            "Key = kept  \n"
            "line without equals\n"
            "[info]\n"
            "textsize=20\n"
            "; inside comment\n"
            "Extra=1\n"
            "Active=0\n"
            "\n"
            "; comment before next section\n"
            "[Tail]\n"
            "T=1\n"
            "; last comment\n"
            "[Voice]\n"
            "Name=Male\n");
  EXPECT_EQ(profile::readString(file_, u"Info", u"TextSize"), u"20");
  EXPECT_EQ(profile::readString(file_, u"Other", u"Key"), u"kept");
}

TEST_F(IniFile, WritingIntoTheLastSectionWithoutFinalLineBreak) {
  write("[Info]\r\nA=1");
  ASSERT_TRUE(profile::writeString(file_, u"Info", u"B", u"2"));
  EXPECT_EQ(read(), "[Info]\r\nA=1\r\nB=2");
  write("[Info]");
  ASSERT_TRUE(profile::writeString(file_, u"Info", u"B", u"2"));
  EXPECT_EQ(read(), "[Info]\r\nB=2");
}

TEST_F(IniFile, WriteThenReadRoundTripsTrickyValues) {
  write("[S]\r\nK=old\r\n[S]\r\nK=later\r\n");
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"plain", u"plain"},       {u"Žluťoučký kůň", u"Žluťoučký kůň"},
      {u"a=b;c", u"a=b;c"},       {u"two\r\nlines", u"two  lines"},  // a value is one line
      {u"\"quoted\"", u"quoted"}, {u"", u""},
  };
  for (const auto& [written, readBack] : cases) {
    ASSERT_TRUE(profile::writeString(file_, u"s", u"k", written));
    EXPECT_EQ(profile::readString(file_, u"S", u"K"), readBack);
  }
  // The first of the duplicate sections holds the key that is read and written.
  EXPECT_NE(read().find("K=later"), std::string::npos);
}

TEST_F(IniFile, KeepsTheEncodingOfTheFile) {
  // Windows-1250: "[Hlas]\r\nJméno=Muž\r\n"
  write("[Hlas]\r\nJm\xE9no=Mu\x9E\r\n");
  EXPECT_EQ(profile::readString(file_, u"hlas", u"jméno"), u"Muž");
  ASSERT_TRUE(profile::writeString(file_, u"Hlas", u"Jméno", u"Žena"));
  EXPECT_EQ(read(),
            "[Hlas]\r\nJm\xE9no=\x8E"
            "ena\r\n");

  // A character Windows-1250 cannot hold turns the file into UTF-8 rather than losing it.
  ASSERT_TRUE(profile::writeString(file_, u"Hlas", u"Jméno", u"Жена"));
  EXPECT_EQ(read(), "[Hlas]\r\nJm\xC3\xA9no=\xD0\x96\xD0\xB5\xD0\xBD\xD0\xB0\r\n");
  EXPECT_EQ(profile::readString(file_, u"Hlas", u"Jméno"), u"Жена");

  // A byte-order mark stays.
  write("\xEF\xBB\xBF[A]\nk=v\n");
  ASSERT_TRUE(profile::writeString(file_, u"A", u"k", u"ů"));
  EXPECT_EQ(read(), "\xEF\xBB\xBF[A]\nk=\xC5\xAF\n");
  EXPECT_EQ(profile::readString(file_, u"a", u"K"), u"ů");
}

TEST_F(IniFile, Cp1250FileThatWouldLookLikeUtf8IsWrittenAsUtf8) {
  // After the write the only high bytes left would be C5 BE, which is valid UTF-8 ("ž"); the
  // file would then read as something else than was written.
  write("[A]\r\nk=\xE8\r\n");
  ASSERT_TRUE(profile::writeString(file_, u"A", u"k", u"Ĺľ"));
  EXPECT_EQ(profile::readString(file_, u"A", u"k"), u"Ĺľ");
}

TEST_F(IniFile, UnclosedSectionLineIsNoSection) {
  // "[A" has no "]": the keys after it still belong to the section before it, for reading
  // and for writing alike.
  write("[B]\r\n[A\r\nk=1\r\n");
  EXPECT_EQ(profile::readString(file_, u"B", u"k"), u"1");
  EXPECT_EQ(profile::readString(file_, u"A", u"k"), std::nullopt);
  ASSERT_TRUE(profile::writeString(file_, u"B", u"k", u"2"));
  EXPECT_EQ(read(), "[B]\r\n[A\r\nk=2\r\n");
}

TEST_F(IniFile, RefusedWrites) {
  EXPECT_FALSE(profile::writeString(folder_ / "no" / "such" / "dir.ini", u"A", u"k", u"v"));
  EXPECT_FALSE(profile::writeString(file_, u"A]", u"k", u"v"));
  EXPECT_FALSE(profile::writeString(file_, u"A", u"k=x", u"v"));
  EXPECT_FALSE(profile::writeString(file_, u"A", u"", u"v"));
  EXPECT_FALSE(profile::writeString(file_, u"", u"k", u"v"));
  EXPECT_FALSE(profile::writeString(file_, u"A", u";k", u"v"));
  EXPECT_FALSE(std::filesystem::exists(file_));
  if (geteuid() != 0) {  // root writes anywhere
    write("[A]\nk=1\n");
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(profile::writeString(file_, u"A", u"k", u"2"));
    EXPECT_EQ(read(), "[A]\nk=1\n");
  }
}

TEST_F(IniFile, AFileThatMayNotBeWrittenIsLeftAsItIs) {
  // Its folder is writable, so a write beside it and a rename would replace it; root's
  // write access does not count either, only the file's own permission bits.
  for (const auto mode : {std::filesystem::perms::owner_read,
                          std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                              std::filesystem::perms::others_read,
                          std::filesystem::perms::none}) {
    std::filesystem::remove(file_);
    write("[A]\nk=1\n");
    std::filesystem::permissions(file_, mode);
    EXPECT_FALSE(profile::writeString(file_, u"A", u"k", u"2"));
    EXPECT_FALSE(profile::writeString(file_, u"B", u"k", u"2"));
    EXPECT_EQ(std::filesystem::status(file_).permissions(), mode);
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
    EXPECT_EQ(read(), "[A]\nk=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
  }
}

TEST_F(IniFile, ReplacingKeepsPermissions) {
  write("[A]\nk=1\n");
  std::filesystem::permissions(
      file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(profile::writeString(file_, u"A", u"k", u"2"));
  EXPECT_EQ(std::filesystem::status(file_).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

}  // namespace
