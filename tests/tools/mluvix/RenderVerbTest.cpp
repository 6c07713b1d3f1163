// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix render, run as a separate process against the built engine with a voice written by
// the test: the samples of each word (spare included), the WAV file, and the argument errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/voice/VoiceFixture.h"
#include "tests/tools/mluvix/RunTool.h"

namespace {

namespace fs = std::filesystem;

// Standard output only.
mluvix::testing::ToolRun mluvix(const std::string& args) {
  return mluvix::testing::runMluvix(args, "", false);
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

class RenderVerb : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::freshFolder("render-verb");
    // "s": three samples, no marks; "-": a recorded silence of two samples.
    voice_ = mluvix::testing::VoiceFixture()
                 .unit(u"s", {100, -200, 20000})
                 .unit(u"-", {1, 2})
                 .write(folder_, "fixture")
                 .string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::string voice_;
};

TEST_F(RenderVerb, PrintsEachWordsSamplesWithTheSpare) {
  const std::string voice = " --voice " + voice_;
  const struct {
    std::string args;
    const char* out;
  } cases[] = {
      {voice + " --samples s,2", "100 -200 20000 100 -200 20000 0\n"},
      // Words are rendered in order, one line each; a unit string may start with "-".
      {voice + " --samples -,2,0 s", "1 2 1 2 0\n100 -200 20000 0\n"},
      {voice + " --samples -- -,2,0", "1 2 1 2 0\n"},
      // Volume 20: 20000 does not fit and stays 0.
      {voice + " --volume 20 --samples s", "200 -400 0 0\n"},
      // A unit the voice lacks renders nothing.
      {" --samples zz", "0\n"},
  };
  for (const auto& c : cases) {
    const mluvix::testing::ToolRun r = mluvix("render" + c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args;
    EXPECT_EQ(r.output, c.out) << c.args;
  }
}

TEST_F(RenderVerb, WritesA22050HzMono16BitWav) {
  const fs::path wav = folder_ / "out.wav";
  const mluvix::testing::ToolRun r =
      mluvix("render --voice " + voice_ + " -w " + wav.string() + " s -,1,0 s,.5");
  ASSERT_EQ(r.exitCode, 0);
  std::ifstream in(wav, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Words without their spares: 3 + 2 + 2 samples (1.5 copies of "s" cut to 2, the fade
  // reaching back to its start: 100 * 1/10, -200 * 0/10).
  ASSERT_EQ(b.size(), 44u + 2 * 7);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(le(b, 4, 4), 36u + 14);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(b, 16, 4), 16u);
  EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
  EXPECT_EQ(le(b, 22, 2), 1u);  // mono
  EXPECT_EQ(le(b, 24, 4), 22050u);
  EXPECT_EQ(le(b, 28, 4), 44100u);
  EXPECT_EQ(le(b, 32, 2), 2u);
  EXPECT_EQ(le(b, 34, 2), 16u);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(le(b, 40, 4), 14u);
  std::vector<std::int16_t> samples(7);
  std::memcpy(samples.data(), b.data() + 44, 14);
  EXPECT_EQ(samples, (std::vector<std::int16_t>{100, -200, 20000, 1, 2, 10, 0}));
}

TEST_F(RenderVerb, ArgumentErrors) {
  const struct {
    std::string args;
    int exitCode;
  } cases[] = {
      {"render", 2},
      {"render s", 2},                         // neither -w nor --samples
      {"render --samples", 2},                 // no unit string
      {"render --pitch x --samples s", 2},     // not an integer
      {"render --samples --tempo", 2},         // option without its value
      {"render --pitch 9000 --samples s", 1},  // SetPitch overflows
      {"render --voice " + voice_ + " -w " + (folder_ / "no" / "such.wav").string() + " s", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(mluvix(c.args).exitCode, c.exitCode) << c.args;
}

// A unit string outside the grammar is refused before anything is rendered, naming the token.
TEST_F(RenderVerb, RefusesTokensOutsideTheGrammar) {
  const struct {
    const char* units;
    const char* token;
  } cases[] = {
      {"'s  a'", "''"},
      {"' s'", "''"},
      {"'s,x'", "'s,x'"},
      {"'s,0'", "'s,0'"},
      {"'S,1'", "'S,1'"},
      {"'abcd'", "'abcd'"},
      {"'s,1,5'", "'s,1,5'"},
      {"'s,1,0,x'", "'s,1,0,x'"},
      {"'s,1,0,0,0'", "'s,1,0,0,0'"},
  };
  for (const auto& c : cases) {
    const auto r = mluvix::testing::runMluvix(std::string("render --samples s ") + c.units);
    EXPECT_EQ(r.exitCode, 2) << c.units;
    EXPECT_NE(r.output.find(std::string("token ") + c.token), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\n"), r.output.size() - 1) << "one line: " << r.output;
  }
  const std::string voice = " --voice " + voice_;
  EXPECT_EQ(mluvix("render" + voice + " --samples 'ch,.27,10,-3 -,70,0 s,2.5'").exitCode, 0);
  EXPECT_EQ(mluvix("render -w '' s").exitCode, 2);
}

}  // namespace
