// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/VoiceFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/voice/VoiceDatabase.h"

namespace mluvix::voice {
namespace {

// Round-trips small voices through a temporary directory: one test writes a voice, compares the
// raw index bytes, then loads it through both the engine's loader and ReadVoice; the other expects
// WriteVoice to throw on units it cannot store. Neither test creates the directory, so WriteVoice
// has to.
class VoiceFileTest : public ::testing::Test {
 protected:
  // Tests in one process share the pid-based path, so each must clear it; remove_all accepts a
  // path that was never created.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("mluvix-voicefile-" + std::to_string(::getpid()));
};

// The bytes of the index: units, their "!" mark records and the three parameters, with the
// name of "dě" in Windows-1250; the engine's loader reads back what was written.
TEST_F(VoiceFileTest, WritesTheIndexAndStoreTheEngineReads) {
  BuiltVoice v;
  v.units.push_back({u"dě", {1, 2, 3, 4, 5, 6}, {1, -2, 3, 4, 5}});
  v.units.push_back({u"-", {0, 0}, {}});
  v.params = {15, 5, 10};
  WriteVoice(v, dir_ / "T");

  std::ifstream in(dir_ / "T.idx", std::ios::binary);
  const std::string idx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Offsets and lengths count samples, not bytes: 6 at 0, 2 at 6, then the marks at 6 + 2 = 8. The
  // literal is split before "d", which would otherwise extend the hex escape.
  const std::string expectedStart(
      "\x02\x00"
      "d\xec"
      "\x00\x00\x00\x00\x06\x00\x00\x00"
      "\x01\x00-"
      "\x06\x00\x00\x00\x02\x00\x00\x00"
      "\x03\x00!d\xec"
      "\x08\x00\x00\x00\x05\x00\x00\x00",
      35);
  EXPECT_EQ(idx.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "T.vce"), 2u * (6 + 2 + 5));

  VoiceDatabase db;
  VoiceParameters params;
  LoadVoiceFiles(db, params, dir_ / "T.idx", dir_ / "T.vce");
  // The initial 0 must end up behind the five loaded marks.
  SampleSeq marks{0};
  GetUnitSamples(db, u"!dě", marks);
  EXPECT_EQ(marks, (SampleSeq{1, -2, 3, 4, 5, 0}));
  EXPECT_EQ(params.PITCH_DEGRADATION, 15);
  EXPECT_EQ(params.PITCHDN_SHIFT_TARGET, 5);
  EXPECT_EQ(params.PITCHUP_SHIFT_TARGET, 10);

  const BuiltVoice back = ReadVoice(dir_ / "T");
  ASSERT_EQ(back.units.size(), 2u);
  EXPECT_EQ(back.units[0].samples, v.units[0].samples);
  EXPECT_EQ(back.units[0].marks, v.units[0].marks);
  EXPECT_TRUE(back.units[1].marks.empty());
  EXPECT_EQ(back.params.pitchUp, 10);
}

TEST_F(VoiceFileTest, RefusesUnitsTheFormatCannotHold) {
  // No samples, one sample above the 16-bit signed maximum of 32767, and a Cyrillic letter
  // Windows-1250 lacks.
  for (const BuiltUnit& bad :
       {BuiltUnit{u"a", {}, {}}, BuiltUnit{u"a", std::vector<std::int16_t>(32768), {}},
        BuiltUnit{u"ж", {1}, {}}}) {
    BuiltVoice v;
    v.units.push_back(bad);
    EXPECT_THROW(WriteVoice(v, dir_ / "Bad"), std::runtime_error);
  }
}

}  // namespace
}  // namespace mluvix::voice
