// SPDX-License-Identifier: GPL-3.0-or-later
// Whole WAV files: the old file stays until the new one is finished, and a file that would
// pass the size a WAV header can count is refused, not cut (the limit lowered to a few bytes).
#include "platform/waveout/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
namespace wo = platform::waveout;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WaveFileWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = mluvix::testing::makeScratchFolder("wavewriter");
    std::ofstream(path(), std::ios::binary) << "old";
  }
  void TearDown() override { mluvix::testing::removeScratchFolder(folder_); }
  std::string path() const { return (folder_ / "out.wav").string(); }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(WaveFileWriter, ReplacesTheFileOnlyWhenFinished) {
  wo::WaveFileWriter w;
  ASSERT_TRUE(w.open(path(), wo::WaveFormat{}));
  // More than a block, so that some of it reaches the temporary file before the end.
  const std::string samples(wo::WaveFileWriter::kBlockBytes + 1000, '\x11');
  ASSERT_TRUE(w.write(samples.data(), samples.size()));
  EXPECT_EQ(read(path()), "old");
  ASSERT_TRUE(w.finish()) << w.error();
  const std::string file = read(path());
  const auto header =
      wo::waveFileHeader(wo::WaveFormat{}, static_cast<std::uint32_t>(samples.size()));
  EXPECT_EQ(file.substr(0, 44), std::string(header.begin(), header.end()));
  EXPECT_EQ(file.substr(44), samples);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(WaveFileWriter, RefusesToPassTheSizeLimitAndKeepsTheOldFile) {
  wo::WaveFileWriter w;
  ASSERT_TRUE(w.open(path(), wo::WaveFormat{}, 100));
  EXPECT_TRUE(w.write("0123456789", 10));
  const std::string tooMuch(91, 'x');
  EXPECT_FALSE(w.write(tooMuch.data(), tooMuch.size()));
  EXPECT_NE(w.error().find("4 GiB"), std::string::npos) << w.error();
  EXPECT_FALSE(w.finish());
  EXPECT_EQ(read(path()), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(WaveFileWriter, AnUnfinishedFileIsDropped) {
  {
    wo::WaveFileWriter w;
    ASSERT_TRUE(w.open(path(), wo::WaveFormat{}));
    ASSERT_TRUE(w.write("abcd", 4));
  }
  EXPECT_EQ(read(path()), "old");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
