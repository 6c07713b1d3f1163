// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/startup/Trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/queue/LipsVoice.h"
#include "engine/startup/Startup.h"
#include "platform/dialog/Dialog.h"
#include "tests/support/ScratchFolder.h"

namespace mluvix {
namespace {

// Reads through its own stream, so it sees only what has already reached the file. A file that
// can't be opened gives an empty vector, not an error.
std::vector<std::string> readLines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TraceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("mluvix-trace");
    path_ = folder_ / "trace.log";
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a value left set would reach later tests.
    unsetenv("MLUVIX_TRACE");
    mluvix::testing::removeScratchFolder(folder_);
  }
  std::filesystem::path folder_, path_;
};

TEST_F(TraceFile, LinesAreTimeEventDetailsAppendedAndFlushedAtOnce) {
  // The temporary stream closes at the end of this statement, so the line is on disk before the
  // trace opens the file.
  std::ofstream(path_) << "earlier run\n";
  Trace trace;
  EXPECT_FALSE(trace.enabled());
  // Must leave nothing behind: the three lines counted below are the earlier one, the one from
  // opening and the call.
  trace.event("lost", "not open yet");
  trace.open(path_.string());
  ASSERT_TRUE(trace.enabled());
  trace.event("call", "SayIt(\"a\nb\")");
  // Readable while the trace is still open: every line is flushed.
  auto lines = readLines(path_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier run");
  const std::regex line(R"(([0-9]+\.[0-9])\t([a-z]+)\t(.*))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
  EXPECT_EQ(m[2], "trace");
  ASSERT_TRUE(std::regex_match(lines[2], m, line)) << lines[2];
  EXPECT_EQ(m[2], "call");
  EXPECT_EQ(m[3], "SayIt(\"a\\nb\")");
  // m still holds the match on the last line and points into its text, so lines must stay
  // unchanged until here.
  EXPECT_LT(std::stod(m[1]), 60000.0);
  trace.close();
  EXPECT_FALSE(trace.enabled());
}

TEST_F(TraceFile, TheEnvironmentVariableTurnsItOnAndCutsAreTraced) {
  setenv("MLUVIX_TRACE", path_.c_str(), 1);
  auto previous = platform::dialog::setHandler([](auto&&...) {});
  {
    Engine engine;
    // The variable has to be set before this call, which is what turns the trace on.
    StartEngine(engine, folder_);
    EXPECT_TRUE(engine.trace.enabled());
    engine.GlobalVoice->Say(u"Kdo, ty?");
    ShutdownEngine(engine);
  }
  platform::dialog::setHandler(previous);
  std::vector<std::string> cuts;
  for (const auto& l : readLines(path_)) {
    const auto tab = l.find('\t');
    // For "0.1\tcut\t|Kdo|\t3" the tab is at 3, the event is compared from 4 and the details kept
    // from 8.
    if (l.compare(tab + 1, 4, "cut\t") == 0) cuts.push_back(l.substr(tab + 5));
  }
  EXPECT_EQ(cuts, (std::vector<std::string>{"|Kdo|\t3"}));
}

TEST_F(TraceFile, AnEmptyVariableLeavesItOff) {
  // Set but empty is not the same as unset: getenv returns a non-null pointer to an empty string.
  setenv("MLUVIX_TRACE", "", 1);
  Trace trace;
  trace.openFromEnvironment();
  EXPECT_FALSE(trace.enabled());
}

}  // namespace
}  // namespace mluvix
