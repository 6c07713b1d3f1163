// Start-up and shutdown of the engine in a folder of its own.
#include "engine/startup/Startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/queue/LipsVoice.h"
#include "platform/dialog/Dialog.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "tests/support/ScratchFolder.h"

namespace mluvix {
namespace {

using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class EngineFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-start");
    // Each test has a user of its own, whose settings folder does not exist yet.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    userFile_ = folder_ / "config" / "mluvix" / "vetra.ini";
    previous_ = platform::dialog::setHandler(
        [this](const std::string& title, const std::string& text, platform::dialog::Icon icon) {
          messages_.push_back({text, title, icon});
        });
  }
  void TearDown() override {
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    platform::dialog::setHandler(previous_);
    mluvix::testing::removeScratchFolder(folder_);
  }

  struct Message {
    std::string text, title;
    platform::dialog::Icon icon;
  };
  std::filesystem::path folder_;
  std::filesystem::path userFile_;  // the user's vetra.ini; folder_/vetra.ini is the system's
  std::optional<std::string> savedConfig_;
  std::vector<Message> messages_;
  platform::dialog::Handler previous_;
};

TEST_F(EngineFolder, WithoutFilesStartsWithDefaultsAndWritesTheSettingsBack) {
  {
    Engine engine;
    EXPECT_EQ(engine.phase, EnginePhase::NotStarted);
    StartEngine(engine, folder_ / "");  // a trailing separator is dropped
    EXPECT_EQ(engine.phase, EnginePhase::Running);
    EXPECT_EQ(engine.EnginePath, folder_);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Male");
    ASSERT_NE(engine.GlobalVoice, nullptr);
    EXPECT_NE(engine.GlobalVoice->TimerId(), 0u);
    EXPECT_EQ(engine.queue.Volume, 10);
    EXPECT_TRUE(messages_.empty());  // a missing dictionary is not an error
    EXPECT_FALSE(std::filesystem::exists(folder_ / "vetra.ini"));
    EXPECT_FALSE(std::filesystem::exists(userFile_));

    ShutdownEngine(engine);
    EXPECT_EQ(engine.phase, EnginePhase::ShutDown);
    EXPECT_EQ(engine.GlobalVoice, nullptr);
  }
  // The settings go to the user's file, whose folders are made private; never beside the
  // engine.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "vetra.ini"));
  for (const auto& made : {userFile_.parent_path(), userFile_.parent_path().parent_path()})
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all);
  std::string written = readFile(userFile_);
  std::erase(written, '\r');  // line ends are the profile layer's business
  EXPECT_EQ(written,
            "[Info]\nTextSize=20\nTextForegroundColor=16777215\nTextBackgroundColor=0\nActive=0\n"
            "[Voice]\nName=Male\n");
}

TEST_F(EngineFolder, SettingsAreReadAtStartAndWrittenBackNormalised) {
  std::filesystem::create_directories(userFile_.parent_path());
  writeFile(userFile_,
            "; kept\r\n[info]\r\ntextsize=x12\r\nActive=007\r\n[Other]\r\nKey=1\r\n"
            "[VOICE]\r\nname=\"Nobody\"\r\n");
  Engine engine;
  StartEngine(engine, folder_);
  EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Nobody");  // no such voice: it still starts
  EXPECT_EQ(engine.GlobalSettings.InfoTextSize(), 0);
  EXPECT_EQ(engine.GlobalSettings.InfoActive(), 7);
  ShutdownEngine(engine);

  const std::string written = readFile(userFile_);
  EXPECT_NE(written.find("; kept"), std::string::npos);
  EXPECT_NE(written.find("Key=1"), std::string::npos);
  EXPECT_NE(written.find("=Nobody"), std::string::npos);
  EXPECT_EQ(written.find("\"Nobody\""), std::string::npos);
  EXPECT_NE(written.find("=0"), std::string::npos);
  EXPECT_EQ(written.find("x12"), std::string::npos);
  EXPECT_NE(written.find("=7"), std::string::npos);
  EXPECT_EQ(written.find("007"), std::string::npos);
}

// Flowing speech: MLUVIX_FLOW over [Voice] Flow of the user's file over the system's, described
// by default; a value other than 1 or 0 is ignored.
TEST_F(EngineFolder, TheFlowingModeComesFromTheEnvironmentOrTheSettings) {
  struct Case {
    const char* system;
    const char* user;
    const char* env;
    bool flow;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {"1", nullptr, nullptr, true}, {"1", "0", nullptr, false},
      {nullptr, " 1 ", nullptr, true},    {"1", "yes", nullptr, false},  {nullptr, "1", "0", false},
      {nullptr, nullptr, "1", true},      {nullptr, "1", "2", true},
  };
  std::filesystem::create_directories(userFile_.parent_path());
  for (const Case& c : cases) {
    std::filesystem::remove(folder_ / "vetra.ini");
    std::filesystem::remove(userFile_);
    if (c.system) writeFile(folder_ / "vetra.ini", std::string("[Voice]\nFlow=") + c.system + "\n");
    if (c.user) writeFile(userFile_, std::string("[Voice]\nFlow=") + c.user + "\n");
    if (c.env)
      setenv("MLUVIX_FLOW", c.env, 1);
    else
      unsetenv("MLUVIX_FLOW");
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.queue.Flow, c.flow) << (c.system ? c.system : "-") << " "
                                         << (c.user ? c.user : "-") << " " << (c.env ? c.env : "-");
    ShutdownEngine(engine);
  }
  unsetenv("MLUVIX_FLOW");
}

TEST_F(EngineFolder, TheDictionaryIsLoadedFromTheEngineFolder) {
  writeFile(folder_ / "dict.def", "ahoj ahojky\r\n*ing ink\r\n");
  Engine engine;
  StartEngine(engine, folder_);
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(engine.frontend.dictionary.size(), 2u);
  EXPECT_EQ(engine.frontend.dictionary[0].Key, u"ahoj");
  EXPECT_EQ(engine.frontend.dictionary[1].Mode, 1);
  ShutdownEngine(engine);
}

TEST_F(EngineFolder, AnUnreadableDictionaryIsNotReported) {
  // A folder where the file should be: it exists but cannot be read. The dictionary treats a
  // read error as an empty dictionary, so start-up raises no "Load Error." for it.
  std::filesystem::create_directory(folder_ / "dict.def");
  Engine engine;
  StartEngine(engine, folder_);
  EXPECT_EQ(engine.phase, EnginePhase::Running);
  EXPECT_TRUE(messages_.empty());
  for (const auto& entry : engine.frontend.dictionary) EXPECT_TRUE(entry.Key.empty());
  ShutdownEngine(engine);
}

TEST_F(EngineFolder, ShutdownResetsSpeechStopsTheTickAndRunsOnce) {
  Engine engine;
  StartEngine(engine, folder_);
  engine.GlobalVoice->Say(u"jedna dva tri ctyri");
  ASSERT_EQ(engine.queue.QueueWord, u"jedna");
  ShutdownEngine(engine);
  EXPECT_TRUE(engine.queue.QueueText.empty());
  EXPECT_TRUE(engine.queue.QueueWord.empty());
  EXPECT_TRUE(engine.queue.StopFlag);
  EXPECT_FALSE(engine.queue.Speaking);

  // No tick any more, even while the thread dispatches.
  const auto cuts = engine.queue.CutCount;
  engine.queue.StopFlag = false;
  engine.queue.QueueText = u"pet sest";
  platform::loop::runFor(160ms);
  EXPECT_EQ(engine.queue.CutCount, cuts);

  // A second shutdown does nothing (it would otherwise write settings to an empty path).
  std::filesystem::remove(userFile_);
  ShutdownEngine(engine);
  EXPECT_FALSE(std::filesystem::exists(userFile_));
}

TEST_F(EngineFolder, AFailedSettingsWriteDoesNotKeepTheVoiceAlive) {
  Engine engine;
  StartEngine(engine, folder_);
  // The settings file cannot be written: its name is taken by a folder.
  std::filesystem::create_directories(userFile_);
  ShutdownEngine(engine);
  EXPECT_EQ(engine.phase, EnginePhase::ShutDown);
  EXPECT_EQ(engine.GlobalVoice, nullptr);
}

TEST_F(EngineFolder, TheUsersSettingsLieOverTheSystemsAndOnlyTheyAreWritten) {
  const std::string system = "[Info]\r\nTextSize=33\r\nActive=1\r\n[Voice]\r\nName=Female\r\n";
  writeFile(folder_ / "vetra.ini", system);
  std::filesystem::create_directories(userFile_.parent_path());
  writeFile(userFile_, "[Voice]\nName=Vlastni\n");
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Vlastni");  // the user's
    EXPECT_EQ(engine.GlobalSettings.InfoTextSize(), 33);       // the system's
    EXPECT_EQ(engine.GlobalSettings.InfoTextFC(), 16777215);   // neither: the default
    engine.GlobalSettings.InfoTextSize(40);
    ShutdownEngine(engine);
  }
  EXPECT_EQ(readFile(folder_ / "vetra.ini"), system);
  // A setting written back is there at the next start.
  Engine again;
  StartEngine(again, folder_);
  EXPECT_EQ(again.GlobalSettings.InfoTextSize(), 40);
  EXPECT_EQ(again.GlobalSettings.InfoActive(), 1);
  EXPECT_EQ(again.GlobalSettings.VoiceName(), u"Vlastni");
  ShutdownEngine(again);
}

TEST_F(EngineFolder, SettingsFilesThatMayNotBeWrittenAreLeftAsTheyAre) {
  // A read-only user file in a writable folder (which a write beside it and a rename would
  // replace), and a user with no folder for settings at all: the system's file stays as well.
  writeFile(folder_ / "vetra.ini", "[Voice]\r\nName=Female\r\n");
  std::filesystem::create_directories(userFile_.parent_path());
  writeFile(userFile_, "[Info]\nTextSize=12\n");
  std::filesystem::permissions(userFile_, std::filesystem::perms::owner_read);
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.InfoTextSize(), 12);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Female");
    ShutdownEngine(engine);
  }
  EXPECT_EQ(readFile(userFile_), "[Info]\nTextSize=12\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userFile_.parent_path()), {}), 1);

  const char* home = std::getenv("HOME");
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Female");
    ShutdownEngine(engine);
  }
  if (savedHome) setenv("HOME", savedHome->c_str(), 1);
  EXPECT_EQ(readFile(folder_ / "vetra.ini"), "[Voice]\r\nName=Female\r\n");
}

// An installed layout in a scratch prefix: the engine in lib/, the shipped dictionary in
// share/mluvix/, the user's in config/mluvix/ (XDG_CONFIG_HOME), and the shipped dictionary on.
class DictionaryOrder : public EngineFolder {
 protected:
  void SetUp() override {
    EngineFolder::SetUp();
    lib_ = folder_ / "lib";
    shipped_ = folder_ / "share" / "mluvix";
    user_ = folder_ / "config" / "mluvix";
    for (const auto& f : {lib_, shipped_, user_}) std::filesystem::create_directories(f);
    saveVariable("XDG_CONFIG_HOME", (folder_ / "config").c_str());
    saveVariable("MLUVIX_SHIPPED_DICTIONARY", nullptr);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    EngineFolder::TearDown();
  }
  void saveVariable(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  std::string applied(const char* word) {
    Engine engine;
    StartEngine(engine, lib_);
    const std::string out =
        platform::text::toUtf8(ApplyDictionary(engine.frontend.dictionary, fromUtf8(word)));
    ShutdownEngine(engine);
    return out;
  }
  static std::u16string fromUtf8(const char* s) { return platform::text::fromUtf8(s); }

  std::filesystem::path lib_, shipped_, user_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DictionaryOrder, TheUsersEntriesComeFirstThenTheEngineFoldersThenTheShippedOnes) {
  writeFile(shipped_ / "dict.def", "kde gde\n*b p\ndub dup\nvlak vlag\n");
  writeFile(lib_ / "dict.def", "vlak vlak\nkde kdeee\r\n");
  writeFile(user_ / "dict.def", "kde tady\n");
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {
      {"kde", "tady"},   // the user's entry wins over both others
      {"vlak", "vlak"},  // the engine folder's entry wins over the shipped one
      {"dub", "dup"},    // found in the shipped file only (its *b ending comes first)
      {"holub", "holup"}, {"ahoj", "ahoj"},
  };
  for (const auto& c : cases) EXPECT_EQ(applied(c.word), c.expected) << c.word;
  EXPECT_TRUE(messages_.empty());

  Engine engine;
  StartEngine(engine, lib_);
  EXPECT_EQ(engine.frontend.dictionary.size(), 7u);  // every file's entries, none dropped
  ShutdownEngine(engine);
}

TEST_F(DictionaryOrder, MissingFilesAreNoErrorAndTheShippedOneCanBeLeftOut) {
  writeFile(shipped_ / "dict.def", "kde gde\n");
  EXPECT_EQ(applied("kde"), "gde");  // neither the user's nor the engine folder's file exists
  ::setenv("MLUVIX_SHIPPED_DICTIONARY", "off", 1);
  EXPECT_EQ(applied("kde"), "kde");
  std::filesystem::remove(shipped_ / "dict.def");
  ::unsetenv("MLUVIX_SHIPPED_DICTIONARY");
  Engine engine;
  StartEngine(engine, lib_);
  ASSERT_EQ(engine.frontend.dictionary.size(), 1u);  // the one empty entry of no file at all
  EXPECT_TRUE(engine.frontend.dictionary[0].Key.empty());
  ShutdownEngine(engine);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(DictionaryOrder, FilesAreNamedInSearchOrderOnce) {
  EXPECT_EQ(DictionaryFiles(lib_),
            (std::vector<std::filesystem::path>{user_ / "dict.def", lib_ / "dict.def",
                                                shipped_ / "dict.def"}));
  // An engine folder that is the user's own folder too is read once.
  EXPECT_EQ(DictionaryFiles(user_).size(), 2u);
  ::setenv("MLUVIX_SHIPPED_DICTIONARY", "off", 1);
  EXPECT_EQ(DictionaryFiles(lib_),
            (std::vector<std::filesystem::path>{user_ / "dict.def", lib_ / "dict.def"}));
}

TEST(EngineLibraryFolder, IsTheFolderOfTheBinaryHoldingTheEngine) {
  // The tests link the engine into the test program itself.
  const auto exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(EngineLibraryFolder(), exe.parent_path());
}

}  // namespace
}  // namespace mluvix
