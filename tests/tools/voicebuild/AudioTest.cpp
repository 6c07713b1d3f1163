// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "tests/support/ScratchFolder.h"
#include "tools/voicebuild/Build.h"

namespace mluvix::voice {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV with whatever header values a file may carry, and `bytes` of silence.
void writeRawWav(const fs::path& path, std::uint32_t rate, std::uint16_t channels,
                 std::uint32_t bytes) {
  std::ofstream out(path, std::ios::binary);
  // Writes the integer's bytes as they lie in memory. WAV fields are little-endian, so the header
  // is right only on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the samples.
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  // The product is an int, and without the cast u16 would be given a narrowing conversion.
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out << "data";
  u32(bytes);
  const std::string silence(bytes, '\0');
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

class AudioBounds : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::makeScratchFolder("mluvix-audio"); }
  void TearDown() override { testing::removeScratchFolder(dir_); }
  fs::path dir_;
};

// One header to be refused, with the text its error must contain.
struct OddWav {
  const char* name;
  std::uint32_t rate;
  std::uint16_t channels;
  std::uint32_t bytes;
  const char* message;  // part of the error
};

// Headers that would make the builder allocate or resample without end are refused before a
// sample is read.
TEST_F(AudioBounds, RefusesOddHeadersWithAClearError) {
  // The first file would also last 8000 s (16000 bytes, 2 per sample, at 1 Hz), yet the error has
  // to name the rate. The last has 520,000 samples at 4000 Hz, which is 130 s.
  const OddWav cases[] = {
      {"one_hertz", 1, 1, 16000, "sample rate 1 Hz"},
      {"too_fast", 2000000, 1, 16000, "sample rate 2000000 Hz"},
      {"too_long", 4000, 1, 4000 * 2 * 130, "130 s long"},
  };
  for (const OddWav& c : cases) {
    const fs::path wav = dir_ / (std::string(c.name) + ".wav");
    writeRawWav(wav, c.rate, c.channels, c.bytes);
    try {
      readRecording(wav);
      // Records the failure without leaving the loop, so the remaining headers are still tried.
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  const fs::path fine = dir_ / "fine.wav";
  // Four bytes per stereo frame make 22050 frames, one second. The two channels must come back as
  // one sample per frame, not 44100 samples.
  writeRawWav(fine, 22050, 2, 22050 * 4);
  const Recording r = readRecording(fine);
  EXPECT_EQ(r.rate, 22050);
  EXPECT_EQ(r.samples.size(), 22050u);
}

// resample checks its own arguments, apart from what readRecording refuses: a source rate of 1, a
// target rate of 0, and 121 s of input at an otherwise ordinary rate.
TEST_F(AudioBounds, ResamplingRefusesRatesOutsideTheBounds) {
  const std::vector<double> x(1000, 0.0);
  EXPECT_THROW(resample(x, 1, 22050), std::runtime_error);
  EXPECT_THROW(resample(x, 22050, 0), std::runtime_error);
  EXPECT_THROW(resample(std::vector<double>(8000 * 121, 0.0), 8000, 22050), std::runtime_error);
  // The exact quotient is 689.06, so the fraction is dropped.
  EXPECT_EQ(resample(x, 32000, 22050).size(), 689u);  // 1000 * 22050 / 32000
}

// A voice folder holding one such recording ends in an error naming the file, at once.
TEST_F(AudioBounds, BuildStopsOnAOneHertzRecording) {
  writeRawWav(dir_ / "a.wav", 1, 1, 16000);
  BuildOptions opt;
  opt.input = dir_;
  opt.output = dir_ / "out" / "V";
  opt.progress = false;
  std::ostringstream log;
  try {
    // The error must carry both the file's name and the reason, since a folder may hold many
    // recordings.
    BuildVoice(opt, log);
    ADD_FAILURE() << "built";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("a.wav"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("sample rate 1 Hz"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace mluvix::voice
