// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix call, register and unregister, run as separate processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/mluvix/RunTool.h"

namespace {

namespace fs = std::filesystem;

using mluvix::testing::ToolRun;

// Runs the tool in a process of its own; env holds NAME=value words separated by spaces, which the
// tests take from env_.
ToolRun mluvix(const std::string& args, const std::string& env = "") {
  return mluvix::testing::runMluvix(args, env);
}

// A file that cannot be opened gives an empty string, so a missing entry shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own user and system data folders and points the tool at them through env_,
// so entries written by one test are not seen by another.
class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps simultaneous runs apart, the test name keeps the tests of one run
    // apart.
    home_ = fs::temp_directory_path() /
            ("mluvix-tool-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same ID could still hold an entry and break the
    // checks that none exists. Removing a missing folder is no error.
    fs::remove_all(home_);
    // Only the two roots are made; the folders below them are left to register, or to a test that
    // writes an entry itself.
    fs::create_directories(home_ / "user");
    fs::create_directories(home_ / "system");
    env_ = "XDG_DATA_HOME=" + (home_ / "user").string() +
           " XDG_DATA_DIRS=" + (home_ / "system").string();
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path entry(const char* folder) const {
    return home_ / folder / "automation" / "classes" / "ozvik.app";
  }

  fs::path home_;
  std::string env_;
};

// output is the expected start of what the tool prints, not necessarily all of it.
struct CallCase {
  std::string args;
  int exitCode;
  std::string output;
};

// A failed call does not stop the ones after it, but makes the exit code 1: after SetPitch -8193
// fails, GetPitch still runs and prints the 8191 set before.
TEST_F(Tool, CallPrintsEachResultAndFailsWhenACallFails) {
  // Tempo is clamped and reported as ok (25 reads back as 10, -11 as -10), while a pitch or volume
  // out of range is an error. 40000 fits 32 bits, so it is echoed without quotes; 99999999999 does
  // not and is echoed as a string.
  const CallCase cases[] = {
      {"call SetPitch 8192", 1, "SetPitch(8192): error 6: Overflow\n"},
      {"call SetTempo 25 -- GetTempo -- SetTempo -11 -- gettempo", 0,
       "SetTempo(25): ok\nGetTempo() = 10\nSetTempo(-11): ok\ngettempo() = -10\n"},
      {"call SetPitch 8191 -- GetPitch -- SetPitch -8193 -- GetPitch", 1,
       "SetPitch(8191): ok\nGetPitch() = 8191\nSetPitch(-8193): error 6: Overflow\n"
       "GetPitch() = 8191\n"},
      {"call GetVolume -- SetVolume 40000 -- IsSpeaking -- Reset", 1,
       "GetVolume() = 10\nSetVolume(40000): error 6: Overflow\nIsSpeaking() = 0\nReset(): ok\n"},
      // Arguments that are not 32-bit integers go as strings and are converted by the object.
      {"call SetVolume 99999999999", 1, "SetVolume(\"99999999999\"): error 6: Overflow\n"},
      {"call SetTempo abc", 1, "SetTempo(\"abc\"): error 13: Type mismatch\n"},
      {"call SetTempo ' 3 ' -- GetTempo", 0, "SetTempo(\" 3 \"): ok\nGetTempo() = 3\n"},
      {"call Speak hello", 1, "Speak(\"hello\"): error 438: "},
      {"call GetTempo 1", 1, "GetTempo(1): error 450: "},
  };
  for (const CallCase& c : cases) {
    // One process per case, so a case sees only the values set by its own calls.
    ToolRun r = mluvix(c.args, env_);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
    // The cases for errors 438 and 450 end before the message text, so only the beginning is
    // compared.
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << c.args;
  }
}

TEST_F(Tool, CallUsageErrors) {
  // Each form leaves an empty call beside a separator or names no call at all; that exits with 2,
  // where a call that ran and failed exits with 1.
  for (const char* args : {"call", "call --", "call GetTempo --", "call -- GetTempo",
                           "call GetTempo -- -- GetTempo"}) {
    ToolRun r = mluvix(args, env_);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.output.find("usage: mluvix call"), std::string::npos) << r.output;
  }
}

TEST_F(Tool, RegisterAndUnregisterTheUserEntry) {
  ToolRun r = mluvix("register", env_);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The entry holds the library path with links and dots resolved, so the expected text needs the
  // same form.
  fs::path library = fs::weakly_canonical(MLUVIX_BINARY_DIR "/lib/libmluvix.so");
  EXPECT_EQ(readFile(entry("user")),
            "ProgID=ozvik.app\nCLSID={5F8F664E-8618-11D8-A0A9-0010DCE08DE7}\n"
            "Library=" +
                library.string() + "\n");
  EXPECT_EQ(mluvix("call GetVolume", env_).output, "GetVolume() = 10\n");

  r = mluvix("unregister", env_);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(entry("user")));
  // The build tree's own entry still provides the class.
  EXPECT_NE(r.output.find("still found"), std::string::npos) << r.output;

  // The user entry is already gone, so this fails even though the class can still be found
  // elsewhere.
  r = mluvix("unregister", env_);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("not registered"), std::string::npos) << r.output;
}

TEST_F(Tool, RegisterSystemWideAndRejectedLibraries) {
  ToolRun r = mluvix("register --system " MLUVIX_BINARY_DIR "/lib/libmluvix.so", env_);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(entry("system")));
  EXPECT_FALSE(fs::exists(entry("user")));
  EXPECT_EQ(mluvix("unregister --system", env_).exitCode, 0);
  EXPECT_FALSE(fs::exists(entry("system")));

  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // tool reads it.
  std::ofstream(home_ / "text.so") << "not a library\n";
  // The three get one step further each: no file, a file that is no library, and a real library
  // without the needed export.
  const std::pair<std::string, std::string> rejected[] = {
      {(home_ / "missing.so").string(), "does not exist"},
      {(home_ / "text.so").string(), "is not an automation server"},
      {MLUVIX_BINARY_DIR "/lib/libmluvix-platform.so", "does not export AutomationGetClassObject"},
  };
  for (const auto& [library, message] : rejected) {
    r = mluvix("register " + library, env_);
    EXPECT_EQ(r.exitCode, 1) << library;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    // A rejected library must leave no entry behind.
    EXPECT_FALSE(fs::exists(entry("user")));
  }
  // Bad arguments exit with 2, a rejected library with 1.
  EXPECT_EQ(mluvix("register --bogus", env_).exitCode, 2);
  EXPECT_EQ(mluvix("register a b", env_).exitCode, 2);
}

TEST_F(Tool, AUserEntryOverridesTheBuildTreeAndItsFailureIsReported) {
  fs::create_directories(entry("user").parent_path());
  // Written by hand, since register refuses a library that does not exist.
  std::ofstream(entry("user")) << "ProgID=ozvik.app\nCLSID={5F8F664E-8618-11D8-A0A9-0010DCE08DE7}\n"
                                  "Library="
                               << (home_ / "gone.so").string() << "\n";
  ToolRun r = mluvix("call GetTempo", env_);
  EXPECT_EQ(r.exitCode, 1);
  // The user entry wins even when its library is gone: the tool names that path and does not fall
  // back to the build tree's entry.
  EXPECT_NE(r.output.find("cannot create the object \"ozvik.app\": its library " +
                          (home_ / "gone.so").string() + " does not exist"),
            std::string::npos)
      << r.output;
}

}  // namespace
