// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds: what the generator makes, what the build wrote, the fallback for a
// missing file, and playback through the wave-out layer's capture device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "game/sound/SoundDesign.h"
#include "game/sound/SoundPlayer.h"
#include "platform/loop/Loop.h"

namespace hs = hadanka::sound;
namespace fs = std::filesystem;

namespace {

// Counts one sample per moment, so it holds for mono sound. The size becomes a double before the
// division to keep the fraction of a second.
double Seconds(const std::vector<std::int16_t>& s) {
  return double(s.size()) / hs::kSampleRate;
}

// The loudest sample regardless of sign; an empty sound gives 0, which then fails the check that a
// sound is audible.
std::int16_t Peak(const std::vector<std::int16_t>& s) {
  int peak = 0;
  for (auto v : s) peak = std::max(peak, std::abs(int(v)));
  return static_cast<std::int16_t>(peak);
}

// Both bounds are inclusive. The table needs one row per generated sound, because the first test
// compares its size with SoundNames().
struct Length {
  const char* name;
  double min, max;  // seconds
};

// "shake" and "empty" are repeated in quick succession, so they are short; the others are
// signals of a moment and stay under a second.
const Length kLengths[] = {
    {"open", 0.2, 1.0},      {"success", 0.3, 1.0}, {"fail", 0.2, 1.0},
    {"shake", 0.1, 0.2},     {"empty", 0.1, 0.2},   {"starttxt", 0.1, 0.5},
    {"startttxt", 0.1, 0.5}, {"nothing", 0.1, 0.3}, {"letter", 0.05, 0.15},
};

// Plays nothing and notes where the clip came from, which tells a real file from the fallback. The
// vector belongs to the test and must outlive the device.
class RecordingDevice final : public hadanka::SoundDevice {
 public:
  explicit RecordingDevice(std::vector<std::string>* sources) : sources_(sources) {}
  void play(const hadanka::SoundClip& clip, bool) override { sources_->push_back(clip.source); }

 private:
  std::vector<std::string>* sources_;
};

// Sends the default device into a wav file in a temporary folder, so that a test can compare what
// was played sample by sample.
class CaptureDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("hadanka-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    wav_ = dir_ / "captured.wav";
    const char* old = std::getenv("MLUVIX_AUDIO_DEVICE");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    old_ = old ? old : "";
    setenv("MLUVIX_AUDIO_DEVICE", ("wav:" + wav_.string()).c_str(), 1);
    device_ = hadanka::MakeDefaultSoundDevice();
  }
  void TearDown() override {
    // The device goes first, so that it is destroyed while its capture folder still exists.
    device_.reset();
    setenv("MLUVIX_AUDIO_DEVICE", old_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Reads the file anew at each call, so it can be polled during playback. A file that is missing
  // or cannot be read counts as no samples.
  std::vector<std::int16_t> Captured() const {
    auto clip = hadanka::LoadSound(wav_);
    return clip ? clip->samples : std::vector<std::int16_t>{};
  }
  // Sets just the source and the samples; the other fields keep the defaults of SoundClip.
  static hadanka::SoundClip Clip(std::string_view name) {
    hadanka::SoundClip c;
    c.source = name;
    c.samples = hs::Synthesize(name);
    return c;
  }
  fs::path dir_, wav_;
  std::string old_;
  std::unique_ptr<hadanka::SoundDevice> device_;
};

}  // namespace

TEST(SoundDesign, EachSoundIsShortAndBelowTheSpeech) {
  // Stops here if a sound was added without a row in kLengths, since its length and loudness would
  // go unchecked.
  ASSERT_EQ(hs::SoundNames().size(), std::size(kLengths));
  for (const Length& l : kLengths) {
    SCOPED_TRACE(l.name);
    const auto s = hs::Synthesize(l.name);
    EXPECT_GE(Seconds(s), l.min);
    EXPECT_LE(Seconds(s), l.max);
    EXPECT_LE(Peak(s), hs::kPeakLimit);
    EXPECT_GT(Peak(s), hs::kPeakLimit / 2) << "audible";
    // No click at either end.
    EXPECT_LT(std::abs(int(s.front())), 200);
    EXPECT_LT(std::abs(int(s.back())), 200);
  }
  EXPECT_TRUE(hs::Synthesize("nosuchsound").empty());
}

TEST(SoundDesign, TheSoundsDifferFromEachOther) {
  // Equal sample vectors collapse into one entry, so the nine named sounds and the default chime
  // must leave ten.
  std::set<std::vector<std::int16_t>> distinct;
  for (std::string_view name : hs::SoundNames()) distinct.insert(hs::Synthesize(name));
  distinct.insert(hs::DefaultSoundSamples());
  EXPECT_EQ(distinct.size(), hs::SoundNames().size() + 1);
}

// The files are compared sample for sample with a fresh synthesis, so the generator must give the
// same result at each run, and files written before a change to it fail here.
TEST(SoundDesign, TheBuildWroteExactlyTheseSounds) {
  const fs::path folder = fs::path(MLUVIX_BINARY_DIR) / "bin" / "sound";
  for (std::string_view name : hs::SoundNames()) {
    SCOPED_TRACE(std::string(name));
    const auto clip = hadanka::LoadSound(folder / (std::string(name) + ".wav"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, hs::kSampleRate);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->samples, hs::Synthesize(name));
  }
}

TEST(SoundPlayer, MissingOrBrokenFilePlaysTheDefaultChime) {
  const fs::path broken = fs::temp_directory_path() / "hadanka-not-a-sound.wav";
  {
    // The inner block closes the file, and so flushes its text, before the player opens it.
    std::FILE* f = std::fopen(broken.c_str(), "w");
    std::fputs("not a sound", f);
    std::fclose(f);
  }
  std::vector<std::string> sources;
  auto previous = hadanka::SetSoundDevice(std::make_unique<RecordingDevice>(&sources));
  hadanka::PlaySoundFile("/nonexistent/sound/open.wav", true);
  hadanka::PlaySoundFile(broken, false);
  // Put back before sources goes out of scope, because the recording device holds a pointer to it.
  hadanka::SetSoundDevice(std::move(previous));
  fs::remove(broken);
  EXPECT_EQ(sources, (std::vector<std::string>{"default", "default"}));
  EXPECT_EQ(hadanka::DefaultSound().samples, hs::DefaultSoundSamples());
  EXPECT_LE(hadanka::DefaultSound().seconds(), 0.2);
}

TEST_F(CaptureDevice, SynchronousPlayReturnsWhenTheSoundHasBeenPlayed) {
  const auto clip = Clip("empty");
  device_->play(clip, true);
  // No loop is run in between: the whole sound must be in the file as soon as play returns.
  EXPECT_EQ(Captured(), clip.samples);
}

TEST_F(CaptureDevice, AsynchronousPlayGoesOnAndANewSoundCutsItOff) {
  const auto longClip = Clip("success"), shortClip = Clip("shake");
  const auto start = std::chrono::steady_clock::now();
  device_->play(longClip, false);
  // A play that waited for the end would take at least the length of the clip.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::duration<double>(longClip.seconds()));
  device_->play(shortClip, true);
  // The capture file goes on across streams: what was heard of the long sound, then the
  // short one whole.
  const auto captured = Captured();
  // Also keeps the subtraction below from wrapping, as the sizes are unsigned.
  ASSERT_GE(captured.size(), shortClip.samples.size());
  const std::size_t heard = captured.size() - shortClip.samples.size();
  // heard is the part of the long sound that came out before the cut; it may even be 0, but not
  // the full length.
  EXPECT_LT(heard, longClip.samples.size()) << "the long sound was cut off";
  EXPECT_TRUE(std::equal(captured.begin(), captured.begin() + heard, longClip.samples.begin()));
  EXPECT_TRUE(std::equal(captured.begin() + heard, captured.end(), shortClip.samples.begin()));
}

TEST_F(CaptureDevice, AsynchronousSoundPlaysToTheEnd) {
  const auto clip = Clip("starttxt");
  device_->play(clip, false);
  // The buffer-done notice closes the device on this thread's loop.
  platform::loop::runFor(std::chrono::seconds(3),
                         [&] { return Captured().size() == clip.samples.size(); });
  // The loop above waits for the number of samples; this compares their values too, and fails if
  // the time ran out first.
  EXPECT_EQ(Captured(), clip.samples);
}

// The game points the default device at its engine's device ([Audio] Device as well as
// MLUVIX_AUDIO_DEVICE): the sound goes there, not where the environment alone says.
TEST_F(CaptureDevice, TheDefaultDeviceGoesWhereTheGameSays) {
  const fs::path chosen = dir_ / "chosen.wav";
  // The callback holds a reference to the local path, so it has to be cleared before the test
  // returns.
  hadanka::SetDefaultSoundDeviceName([&] { return "wav:" + chosen.string(); });
  const auto clip = Clip("empty");
  // A fresh device is made after the name is set, apart from the one of the fixture. Waiting for
  // the end means the file is complete before it is read.
  hadanka::MakeDefaultSoundDevice()->play(clip, true);
  hadanka::SetDefaultSoundDeviceName({});
  const auto there = hadanka::LoadSound(chosen);
  ASSERT_TRUE(there);
  EXPECT_EQ(there->samples, clip.samples);
  EXPECT_TRUE(Captured().empty()) << "nothing on the environment's device";
}
