// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the engine in a folder of its own.
#include "engine/startup/Startup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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
    root_ = mluvix::testing::makeScratchFolder("mluvix-start");
    // A prefix of its own: the engine's folder root_/lib, the system's settings in
    // root_/etc/mluvix, the user's in root_/config/mluvix.
    folder_ = root_ / "lib";
    systemFile_ = root_ / "etc" / "mluvix" / "vetra.ini";
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(systemFile_.parent_path());
    // Each test has a user of its own, whose settings folder does not exist yet.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    userFile_ = root_ / "config" / "mluvix" / "vetra.ini";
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
    mluvix::testing::removeScratchFolder(root_);
  }

  struct Message {
    std::string text, title;
    platform::dialog::Icon icon;
  };
  std::filesystem::path root_;
  std::filesystem::path folder_;  // the engine's
  std::filesystem::path userFile_;
  std::filesystem::path systemFile_;
  std::optional<std::string> savedConfig_;
  std::vector<Message> messages_;
  platform::dialog::Handler previous_;
};

TEST_F(EngineFolder, WithoutFilesStartsWithDefaultsAndWritesNothing) {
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

    ShutdownEngine(engine);
    EXPECT_EQ(engine.phase, EnginePhase::ShutDown);
    EXPECT_EQ(engine.GlobalVoice, nullptr);
  }
  // Nothing was chosen otherwise than the system's: no file for the user, none beside the
  // engine, the system's untouched.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "vetra.ini"));
  EXPECT_FALSE(std::filesystem::exists(systemFile_));
  EXPECT_FALSE(std::filesystem::exists(userFile_.parent_path()));
}

TEST_F(EngineFolder, AChangedValueGoesToTheUsersFileInPrivateFolders) {
  {
    Engine engine;
    StartEngine(engine, folder_);
    engine.GlobalSettings.InfoTextSize(33);
    ShutdownEngine(engine);
  }
  for (const auto& made : {userFile_.parent_path(), userFile_.parent_path().parent_path()})
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all);
  std::string written = readFile(userFile_);
  std::erase(written, '\r');  // line ends are the profile layer's business
  EXPECT_EQ(written, "[Info]\nTextSize=33\n");
}

TEST_F(EngineFolder, SettingsAreReadAtStartAndWrittenBackOnlyWhereTheyDiffer) {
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

  // Every value differs from the system's (the defaults here) and already stands in the file:
  // nothing is rewritten.
  EXPECT_EQ(readFile(userFile_),
            "; kept\r\n[info]\r\ntextsize=x12\r\nActive=007\r\n[Other]\r\nKey=1\r\n"
            "[VOICE]\r\nname=\"Nobody\"\r\n");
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
    std::filesystem::remove(systemFile_);
    std::filesystem::remove(userFile_);
    if (c.system) writeFile(systemFile_, std::string("[Voice]\nFlow=") + c.system + "\n");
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
  writeFile(systemFile_, system);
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
  EXPECT_EQ(readFile(systemFile_), system);
  EXPECT_EQ(readFile(userFile_), "[Voice]\nName=Vlastni\n[Info]\nTextSize=40\n");
  // A setting written back is there at the next start.
  Engine again;
  StartEngine(again, folder_);
  EXPECT_EQ(again.GlobalSettings.InfoTextSize(), 40);
  EXPECT_EQ(again.GlobalSettings.InfoActive(), 1);
  EXPECT_EQ(again.GlobalSettings.VoiceName(), u"Vlastni");
  ShutdownEngine(again);
}

// The administrator changes the system's file after a user has run the engine: the user, who
// never chose a voice, gets the new one; a key the user set back to the system's value leaves
// the user's file.
TEST_F(EngineFolder, AnAdministratorsChangeReachesAUserWhoRanTheEngineBefore) {
  writeFile(systemFile_, "[Voice]\r\nName=Female\r\n");
  std::filesystem::create_directories(userFile_.parent_path());
  writeFile(userFile_, "[Info]\nTextSize=12\n");
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Female");
    ShutdownEngine(engine);
  }
  writeFile(systemFile_, "[Voice]\r\nName=Male\r\n[Info]\r\nTextSize=12\r\n");
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Male");
    EXPECT_EQ(engine.GlobalSettings.InfoTextSize(), 12);
    ShutdownEngine(engine);
  }
  EXPECT_EQ(readFile(userFile_), "[Info]\n");
}

TEST_F(EngineFolder, SettingsFilesThatMayNotBeWrittenAreLeftAsTheyAre) {
  // A read-only user file in a writable folder (which a write beside it and a rename would
  // replace), and a user with no folder for settings at all: the system's file stays as well.
  writeFile(systemFile_, "[Voice]\r\nName=Female\r\n");
  std::filesystem::create_directories(userFile_.parent_path());
  writeFile(userFile_, "[Info]\nTextSize=12\n");
  std::filesystem::permissions(userFile_, std::filesystem::perms::owner_read);
  {
    Engine engine;
    StartEngine(engine, folder_);
    EXPECT_EQ(engine.GlobalSettings.InfoTextSize(), 12);
    EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Female");
    engine.GlobalSettings.InfoActive(1);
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
    engine.GlobalSettings.InfoActive(1);
    ShutdownEngine(engine);
  }
  if (savedHome) setenv("HOME", savedHome->c_str(), 1);
  EXPECT_EQ(readFile(systemFile_), "[Voice]\r\nName=Female\r\n");
}

// A logout ends the programs with SIGTERM (and a closed terminal with SIGHUP): the settings are
// saved first, as at a normal shutdown, and the process still ends by that signal.
TEST_F(EngineFolder, SigtermAndSighupSaveTheSettingsAndStillEndTheProcess) {
  // The child process runs this test again from its start, with a scratch folder of its own:
  // the user's folder of this one is handed to it through the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("MLUVIX_TEST_CONFIG", (root_ / "config").c_str(), 0);  // the child keeps the parent's
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(userFile_);
    EXPECT_EXIT(
        {
          setenv("XDG_CONFIG_HOME", std::getenv("MLUVIX_TEST_CONFIG"), 1);
          Engine engine;
          StartEngine(engine, folder_);
          engine.GlobalSettings.InfoTextSize(signal);
          ::raise(signal);
          platform::loop::runFor(std::chrono::seconds(5));
          std::_Exit(0);  // the signal was swallowed
        },
        ::testing::KilledBySignal(signal), "");
    std::string written = readFile(userFile_);
    std::erase(written, '\r');
    EXPECT_EQ(written, "[Info]\nTextSize=" + std::to_string(signal) + "\n");
  }
  unsetenv("MLUVIX_TEST_CONFIG");
  // A host that does not dispatch the engine's context cannot save: the signal ends it at once,
  // as it always did, rather than never.
  EXPECT_EXIT(
      {
        Engine engine;
        StartEngine(engine, folder_);
        std::this_thread::sleep_for(SaveOnSignal::kStale + std::chrono::milliseconds(300));
        ::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // A host with a handler of its own keeps it.
  struct sigaction own {};
  own.sa_handler = [](int) {};
  struct sigaction previous {};
  ::sigaction(SIGHUP, &own, &previous);
  {
    Engine engine;
    StartEngine(engine, folder_);
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, own.sa_handler);
    ShutdownEngine(engine);
  }
  ::sigaction(SIGHUP, &previous, nullptr);
}

// A settings file that is no file (a FIFO would block a plain open) is read as missing and
// said once on standard error; the engine starts with the defaults.
TEST_F(EngineFolder, ASettingsFileThatIsNoFileIsSaidAndSkipped) {
  ASSERT_EQ(::mkfifo(systemFile_.c_str(), 0600), 0);
  ::testing::internal::CaptureStderr();
  Engine engine;
  StartEngine(engine, folder_);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.GlobalSettings.VoiceName(), u"Male");
  EXPECT_NE(said.find(systemFile_.string() + " is not a regular file"), std::string::npos) << said;
  ShutdownEngine(engine);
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
