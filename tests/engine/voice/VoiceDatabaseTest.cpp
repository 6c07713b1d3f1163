// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/voice/VoiceDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/voice/VoiceFixture.h"

namespace mluvix {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::VoiceFixture;

// Builds small voices as index and sample bytes, loads them, and checks the units, samples,
// parameters and refusal texts that result. VoiceFixture supplies the bytes; load and loadWritten
// put them in a folder of the running test and hand back the filled database and parameters
// together, since one load writes both. samplesOf then reads units back through a marker that
// tells "not found" from "found". The later tests damage the bytes or swap the files for special
// ones, and expect either the remaining units or a reason from VoiceRefusal.
struct Loaded {
  VoiceDatabase db;
  VoiceParameters params;
};

// Works only inside a running test, because freshFolder names the folder after the current test. A
// second call with the same tag in one test wipes the first call's files, which does no harm here
// as the voice has been loaded by then.
Loaded load(const VoiceFixture& voice, std::string_view tag = "voice") {
  Loaded l;
  const auto base = voice.write(testing::freshFolder(tag), "v");
  LoadVoiceFiles(l.db, l.params, base.string() + ".idx", base.string() + ".vce");
  return l;
}

// The voice of these file contents, loaded by name from a folder of its own.
Loaded loadWritten(std::string_view idx, std::string_view vce, std::string_view tag) {
  Loaded l;
  const auto folder = testing::freshFolder(tag);
  // Both files are written even for empty contents, so an empty string here stands for a file of
  // zero length and not for a file that is absent.
  VoiceFixture::writeFile(folder / "v.idx", idx);
  VoiceFixture::writeFile(folder / "v.vce", vce);
  LoadVoice(l.db, l.params, folder, u"v");
  return l;
}

// A unit that is found comes back with a closing 0, so its result can't be mistaken for the
// marker, which ends in 7. A result of 7, 7, 7 therefore means that the lookup left the
// destination alone.
SampleSeq samplesOf(const VoiceDatabase& db, std::u16string_view name) {
  SampleSeq s{7, 7, 7};  // a marker that shows when the destination is left alone
  GetUnitSamples(db, name, s);
  return s;
}

TEST(VoiceDatabase, UnitsAndParametersInFileOrder) {
  VoiceFixture v;
  // The store fills in call order: the first "ma" takes samples 0 to 2, "Ma" sample 3, the second
  // "ma" samples 4 and 5, and "!ma" samples 6 and 7. The parameters add index records but no
  // samples.
  v.unit(u"ma", {10, 20, 30})
      .parameter(u"PITCHDN", 12)
      .unit(u"Ma", {40})
      .unit(u"ma", {50, 60})  // second record of the same name
      .unit(u"!ma", {1, 2})
      .parameter(u"pitch_deg", 0);  // a parameter as the last record
  Loaded l = load(v);

  ASSERT_EQ(l.db.UnitIndex.size(), 5u);  // four units and the empty slot
  // PITCHDN stands between "ma" and "Ma" in the file, yet "Ma" has slot 1: parameter records take
  // no slot in UnitIndex.
  EXPECT_EQ(l.db.UnitIndex[1].Name, u"Ma");
  EXPECT_EQ(l.db.UnitIndex[4].Name, u"");
  EXPECT_EQ(l.db.UnitIndex[4].Count, 0);
  EXPECT_EQ(l.params.PITCH_DEGRADATION, 0);
  EXPECT_EQ(l.params.PITCHDN_SHIFT_TARGET, 12);
  EXPECT_EQ(l.params.PITCHUP_SHIFT_TARGET, 20);  // not in the file: left as it was

  EXPECT_THAT(samplesOf(l.db, u"ma"), ElementsAre(10, 20, 30, 0));  // the first record wins
  EXPECT_THAT(samplesOf(l.db, u"Ma"), ElementsAre(40, 0));          // count 1: sample and 0
  EXPECT_THAT(samplesOf(l.db, u"!ma"), ElementsAre(1, 2, 0));
  EXPECT_THAT(samplesOf(l.db, u"mA"), ElementsAre(7, 7, 7));  // unknown: destination untouched
  // This voice records no "-", so the built-in silence answers: 50 zero samples and the closing 0
  // make 51.
  EXPECT_THAT(samplesOf(l.db, u"-"), ElementsAreArray(std::vector<std::int16_t>(51, 0)));
  EXPECT_THAT(samplesOf(l.db, u""), ElementsAre(7, 7, 7));  // the empty slot is not a unit

  // Lookup needs the exact name: neither a change of case nor a mere beginning such as "m"
  // matches, and parameter keys can't be found as units.
  const std::vector<std::pair<std::u16string, bool>> exists = {
      {u"ma", true}, {u"Ma", true},         {u"MA", false},      {u"!ma", true},
      {u"m", false}, {u"pitch_deg", false}, {u"PITCHDN", false}, {u"", false}};
  for (const auto& [name, expected] : exists) {
    EXPECT_EQ(UnitExists(l.db, name), expected) << platform::text::toUtf8(name);
  }
}

TEST(VoiceDatabase, RecordedSilenceReplacesTheBuiltInOne) {
  VoiceFixture v;
  v.unit(u"-", {3, -3, 3});
  Loaded l = load(v);
  EXPECT_THAT(samplesOf(l.db, u"-"), ElementsAre(3, -3, 3, 0));
}

TEST(VoiceDatabase, NamesAreWindows1250) {
  VoiceFixture v;
  // The name is given as raw bytes so that the test doesn't lean on the fixture's own conversion.
  // The literal is split after \xE8 because a hex escape would otherwise take the following "a" as
  // one more digit. "ča" covers sample 0, which is 5, and "š" sample 1, which is 6.
  v.rawRecord(
       "\xE8"
       "a",
       0, 1)
      .rawRecord("\x9A", 1, 1)
      .rawSamples({5, 6});  // "ča", "š"
  Loaded l = load(v);
  EXPECT_TRUE(UnitExists(l.db, u"ča"));
  EXPECT_TRUE(UnitExists(l.db, u"š"));
  EXPECT_THAT(samplesOf(l.db, u"š"), ElementsAre(6, 0));
}

TEST(VoiceDatabase, ParameterRules) {
  struct Case {
    const char* what;
    VoiceFixture voice;
    VoiceParameters expected;
  };
  // These values differ from those in the records below, so a record that is ignored shows up as a
  // start value that survived the load.
  VoiceParameters start{41, 11, 21};
  std::vector<Case> cases;
  // The value of a parameter travels in the record's start field. The count field has no say, and
  // a negative one doesn't make the record damaged.
  cases.push_back({"all three, count 0 and negative",
                   VoiceFixture()
                       .parameter(u"pitch_deg", -100000)
                       .parameter(u"PITCHDN", -32768, -1)
                       .parameter(u"PITCHUP", 32767, -5),
                   {-100000, -32768, 32767}});
  // Each value is one step outside the 16-bit range. Cut down to 16 bits, 32768 would turn into
  // -32768 and -32769 into 32767, so the check has to come before the narrowing.
  cases.push_back({"16-bit values out of range are ignored",
                   VoiceFixture().parameter(u"PITCHDN", 32768).parameter(u"PITCHUP", -32769),
                   {41, 11, 21}});
  cases.push_back(
      {"keys are case-sensitive; other names ignored",
       VoiceFixture().parameter(u"PITCH_DEG", 1).parameter(u"pitchdn", 2).parameter(u"volume", 3),
       {41, 11, 21}});
  cases.push_back({"a later record overrides an earlier one",
                   VoiceFixture().parameter(u"pitch_deg", 5).parameter(u"pitch_deg", 6),
                   {6, 11, 21}});
  for (Case& c : cases) {
    Loaded l;
    l.params = start;
    const auto base = c.voice.write(testing::freshFolder("params"), "v");
    LoadVoiceFiles(l.db, l.params, base.string() + ".idx", base.string() + ".vce");
    EXPECT_EQ(l.params.PITCH_DEGRADATION, c.expected.PITCH_DEGRADATION) << c.what;
    EXPECT_EQ(l.params.PITCHDN_SHIFT_TARGET, c.expected.PITCHDN_SHIFT_TARGET) << c.what;
    EXPECT_EQ(l.params.PITCHUP_SHIFT_TARGET, c.expected.PITCHUP_SHIFT_TARGET) << c.what;
    // With parameters alone in the file, only the empty slot is left in the index.
    EXPECT_EQ(l.db.UnitIndex.size(), 1u) << c.what;
  }
}

TEST(VoiceDatabase, SecondVoiceReplacesIndexAndStoreButKeepsUnsetParameters) {
  const auto folder = testing::freshFolder("two");
  VoiceFixture().unit(u"a", {1, 2}).unit(u"b", {3}).parameter(u"PITCHUP", 33).write(folder, "one");
  VoiceFixture().unit(u"b", {9, 9, 9}).parameter(u"PITCHDN", 4).write(folder, "two");

  // The same two objects go through all three loads below, because the test is about what one load
  // leaves behind for the next.
  VoiceDatabase db;
  VoiceParameters params;
  LoadVoice(db, params, folder, u"one");
  EXPECT_TRUE(UnitExists(db, u"a"));
  EXPECT_EQ(params.PITCHUP_SHIFT_TARGET, 33);

  LoadVoice(db, params, folder, u"two");
  EXPECT_FALSE(UnitExists(db, u"a"));
  EXPECT_THAT(samplesOf(db, u"b"), ElementsAre(9, 9, 9, 0));
  // Three samples, not six: the second voice's store takes the place of the first one's and isn't
  // appended to it.
  EXPECT_EQ(db.SampleStore.size(), 3u);
  EXPECT_EQ(params.PITCHUP_SHIFT_TARGET, 33);
  EXPECT_EQ(params.PITCHDN_SHIFT_TARGET, 4);

  LoadVoice(db, params, folder, u"missing");  // no files at all: an empty voice
  EXPECT_EQ(db.UnitIndex.size(), 1u);
  EXPECT_TRUE(db.SampleStore.empty());
  EXPECT_THAT(samplesOf(db, u"-"), ElementsAreArray(std::vector<std::int16_t>(51, 0)));
}

// Damaged voice files load without a crash; a record cut short ends the index, and a unit
// record whose range leaves the store is skipped and counted (a later one of its name is then
// found).
TEST(VoiceDatabase, DamagedFilesLoadAndLookUpSafely) {
  struct Case {
    const char* what;
    std::string idx;
    std::string vce;
    std::vector<std::pair<std::u16string, std::vector<std::int16_t>>> expect;  // name -> seq
    // Units that can be looked up, without the empty slot; the loop below adds 1 for it when it
    // checks the size of UnitIndex.
    std::size_t units;
    std::size_t skipped = 0;
  };
  const std::string store = VoiceFixture().rawSamples({1, 2, 3, 4, 5}).sampleBytes();
  // One record is 2 bytes of name length, the name, 4 bytes of start and 4 of count, so this one
  // is 11 bytes. Cutting such a record to 5 bytes leaves half of its start field, and cutting it
  // to 9 leaves half of its count field.
  const std::string good = VoiceFixture().record(u"a", 0, 2).indexBytes();
  auto idx = [&](VoiceFixture f) { return good + f.indexBytes(); };
  const std::int32_t big = 2147483647;
  // Written as a subtraction because 2147483648 doesn't fit a 32-bit int, so negating it would not
  // give an int constant.
  const std::int32_t small = -2147483647 - 1;

  // The store holds 5 samples, so start 4 with count 3 would end at 7 and is skipped, while start
  // 3 with count 2 ends exactly at 5 and is kept. Start 3 with the huge count passes the 32-bit
  // range when added, so the sum needs a wider type. The odd-sized file of 5 bytes gives 2 whole
  // samples. A record with a zero-length name is a real unit, so here the empty name is found,
  // unlike the empty slot.
  std::vector<Case> cases = {
      {"empty files", "", "", {{u"a", {7, 7, 7}}}, 0},
      {"one byte of index", "\x01", store, {}, 0},
      {"record cut in its start field",
       good + VoiceFixture().record(u"b", 0, 1).indexBytes().substr(0, 5),
       store,
       {{u"a", {1, 2, 0}}, {u"b", {7, 7, 7}}},
       1},
      {"record cut in its count field",
       good + VoiceFixture().record(u"b", 0, 1).indexBytes().substr(0, 9),
       store,
       {{u"b", {7, 7, 7}}},
       1},
      {"name length past the end of the file",
       good + std::string("\xFF\xFF"
                          "abc",
                          5),
       store,
       {{u"a", {1, 2, 0}}},
       1},
      {"negative start", idx(VoiceFixture().record(u"b", -2, 4)), store, {{u"b", {7, 7, 7}}}, 1, 1},
      {"most negative start, huge count",
       idx(VoiceFixture().record(u"b", small, big)),
       store,
       {{u"b", {7, 7, 7}}},
       1,
       1},
      {"huge start", idx(VoiceFixture().record(u"b", big, big)), store, {{u"b", {7, 7, 7}}}, 1, 1},
      {"huge count", idx(VoiceFixture().record(u"b", 3, big)), store, {{u"b", {7, 7, 7}}}, 1, 1},
      {"unit reaching past the store",
       idx(VoiceFixture().record(u"b", 4, 3)),
       store,
       {{u"b", {7, 7, 7}}},
       1,
       1},
      {"a bad record gives way to a later good one",
       idx(VoiceFixture().record(u"b", 4, 3).record(u"b", 2, 3)),
       store,
       {{u"b", {3, 4, 5, 0}}},
       2,
       1},
      {"unit ending at the store's end",
       idx(VoiceFixture().record(u"b", 3, 2)),
       store,
       {{u"b", {4, 5, 0}}},
       2},
      {"empty sample file",
       idx(VoiceFixture().record(u"b", 0, 3)),
       "",
       {{u"a", {7, 7, 7}}, {u"b", {7, 7, 7}}},
       0,
       2},
      {"odd-sized sample file",
       good,
       std::string("\x01\x00\x02\x00\x03", 5),
       {{u"a", {1, 2, 0}}},
       1},
      {"zero-length name", idx(VoiceFixture().rawRecord("", 1, 1)), store, {{u"", {2, 0}}}, 2},
  };
  for (const Case& c : cases) {
    const Loaded l = loadWritten(c.idx, c.vce, "damaged");
    const VoiceDatabase& db = l.db;
    EXPECT_EQ(db.UnitIndex.size(), c.units + 1) << c.what;
    EXPECT_EQ(db.loaded.units, c.units) << c.what;
    EXPECT_EQ(db.loaded.skippedRecords, c.skipped) << c.what;
    for (const auto& [name, seq] : c.expect) {
      EXPECT_THAT(samplesOf(db, name), ElementsAreArray(seq)) << c.what;
    }
  }
}

// What a damaged voice says about itself: one line naming the skipped records, and a voice
// without units (missing, empty, an index without its samples, random bytes) says so.
TEST(VoiceDatabase, DiagnosticOfADamagedOrEmptyVoice) {
  std::string random(5000, '\0');
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The state is
  // unsigned because its multiplication is meant to wrap around.
  std::uint32_t state = 12345;
  for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const std::string store = VoiceFixture().rawSamples({1, 2, 3}).sampleBytes();
  struct Case {
    const char* what;
    std::string idx;
    std::string vce;
    std::string diagnostic;
  };
  // A record that is cut short ends the index without being counted as skipped, so the last case
  // reports only that there are no units. The record "e" is counted, since 1 + 2147483647 lies far
  // past the 3 samples.
  const std::vector<Case> cases = {
      {"sound voice", VoiceFixture().record(u"a", 0, 3).indexBytes(), store, ""},
      {"unit claiming 2^31 - 1 samples",
       VoiceFixture().record(u"a", 0, 3).record(u"e", 1, 2147483647).indexBytes(), store,
       "1 damaged unit records skipped (their samples lie outside the 3 samples of the .vce "
       "file)"},
      {"index without samples", VoiceFixture().record(u"a", 0, 3).indexBytes(), "",
       "1 damaged unit records skipped (their samples lie outside the 0 samples of the .vce "
       "file); the voice has no units"},
      {"empty files", "", "", "the voice has no units"},
      {"index cut short", VoiceFixture().record(u"a", 0, 3).indexBytes().substr(0, 6), store,
       "the voice has no units"},
  };
  for (const Case& c : cases) {
    VoiceDatabase db;
    VoiceParameters params;
    LoadVoiceBytes(db, params, c.idx, c.vce);
    EXPECT_EQ(VoiceDiagnostic(db), c.diagnostic) << c.what;
  }
  // Random bytes: whatever records they happen to hold, none reads outside the store.
  VoiceDatabase db;
  VoiceParameters params;
  LoadVoiceBytes(db, params, random, random.substr(0, 100));
  // The bound k + 1 leaves out the last entry, the empty slot, which is not a record from the
  // file.
  for (std::size_t k = 0; k + 1 < db.UnitIndex.size(); ++k) {
    const UnitRecord& r = db.UnitIndex[k];
    EXPECT_GE(r.Start, 0);
    // The 100 bytes of samples make 50 samples. The sum is taken in 64 bits so that a large start
    // and count can't overflow in the check itself.
    EXPECT_LE(std::int64_t{r.Start} + r.Count, 50);
  }
  EXPECT_EQ(db.loaded.units + 1, db.UnitIndex.size());
}

TEST(VoiceDatabase, OnlyTheFirst32767RecordsAreSearchable) {
  VoiceFixture v;
  // Names run from u0 to u32768, and all records share the single sample. All 32769 are loaded,
  // which with the empty slot makes 32770 entries, but the search ends after u32766, the 32767th
  // record.
  for (int k = 0; k < 32769; ++k)
    v.record(u"u" + platform::text::fromUtf8(std::to_string(k)), 0, 1);
  v.rawSamples({42});
  Loaded l = load(v);
  ASSERT_EQ(l.db.UnitIndex.size(), 32770u);
  EXPECT_TRUE(UnitExists(l.db, u"u0"));
  EXPECT_TRUE(UnitExists(l.db, u"u32766"));
  EXPECT_FALSE(UnitExists(l.db, u"u32767"));
  EXPECT_FALSE(UnitExists(l.db, u"u32768"));
  EXPECT_THAT(samplesOf(l.db, u"u32766"), ElementsAre(42, 0));
  EXPECT_THAT(samplesOf(l.db, u"u32767"), ElementsAre(7, 7, 7));
}

TEST(VoiceDatabase, FileExists) {
  const auto folder = testing::freshFolder("exists");
  VoiceFixture::writeFile(folder / "dict.def", "x");
  EXPECT_TRUE(FileExists(folder / "dict.def"));
  EXPECT_FALSE(FileExists(folder / "none.def"));
  EXPECT_FALSE(FileExists(folder));  // a folder is not a file
  EXPECT_FALSE(FileExists(""));
  // A path that goes on below a plain file makes the system report an error; the answer must still
  // be false and not an exception.
  EXPECT_FALSE(FileExists(folder / "dict.def" / "below"));
}

// A voice of a few pairs and every Czech letter (60 units, in the order the builder writes
// them: pairs before consonants alone), 20 samples each.
VoiceFixture czechVoice() {
  VoiceFixture v;
  for (const char16_t* pair :
       {u"ma", u"me", u"mi", u"mo", u"mu", u"la", u"le", u"li", u"lo", u"lu",
        u"na", u"ne", u"ni", u"no", u"nu", u"va", u"ve", u"vi", u"vo", u"vu",
        u"ja", u"je", u"ji", u"jo", u"ju", u"ka", u"ke", u"ki", u"ko", u"ku"})
    v.unitOfLength(pair, 20);
  // The letters make up the other 30 of the 60 units, and they come last. A voice cut off at its
  // end therefore loses letters first, which the case with half an index relies on.
  for (const std::u16string& letter : CzechLetterUnits()) v.unitOfLength(letter, 20);
  return v;
}

// Which voices are refused at load, and why: the reason names what is wrong, and a voice
// that lost a record or two of 60 (under 2 %) is still taken.
TEST(VoiceRefusal, DamagedVoicesAreRefusedWithTheReason) {
  const VoiceFixture sound = czechVoice();
  const std::string idx = sound.indexBytes();
  const std::string vce = sound.sampleBytes();
  std::string flipped = idx;
  std::uint32_t state = 7;
  for (int k = 0; k < 1000; ++k) {
    state = state * 1103515245u + 12345u;
    // Flips one bit of one byte, both picked from the state. A bit that is hit twice returns to
    // its old value, so up to 1,000 bits end up changed.
    flipped[(state >> 8) % flipped.size()] ^= static_cast<char>(1u << ((state >> 4) % 8));
  }
  VoiceFixture huge;
  // These come after the 60 sound units, so the voice lacks no letter and no record is damaged;
  // only the total of 40060 can be the reason for refusal.
  for (int k = 0; k < 40000; ++k)
    huge.record(u"u" + platform::text::fromUtf8(std::to_string(k)), 0, 1);
  const std::string hugeIdx = czechVoice().indexBytes() + huge.indexBytes();
  VoiceFixture absurd;
  for (const std::u16string& letter : CzechLetterUnits()) absurd.record(letter, 5, 2147483647);
  VoiceFixture withoutR;
  for (const std::u16string& letter : CzechLetterUnits())
    if (letter != u"ř") withoutR.unitOfLength(letter, 20);
  struct Case {
    const char* what;
    std::string idx, vce;
    std::string reason;  // a part of the refusal; "" for a voice taken, "*" for any refusal
  };
  // One bad record of 61 is about 1.6 %, under the limit of 2 %. In the swapped case the samples
  // 1, 2, 3 and so on are read as records: the first gets a one-byte name and a start of 67109632,
  // far outside the store.
  const std::vector<Case> cases = {
      {"sound voice", idx, vce, ""},
      {"one damaged record of 61", idx + VoiceFixture().record(u"xa", 0, 99999).indexBytes(), vce,
       ""},
      {"swapped .idx and .vce", vce, idx, "unit records are damaged"},
      {"zero-length files", "", "", "the voice has no units"},
      {"zero-length samples", idx, "", "60 of its 60 unit records are damaged (more than 2 %)"},
      {"absurd counts", absurd.indexBytes(), vce, "30 of its 30 unit records are damaged"},
      {"40,000 records", hugeIdx, vce + std::string(2, '\0'),
       "the voice has 40060 unit records, more than the 32767 the engine can search"},
      {"1,000 flipped bits", flipped, vce, "*"},
      {"half an index", idx.substr(0, idx.size() / 2), vce, "lacks units that Czech needs"},
      {"a letter missing", withoutR.indexBytes(), withoutR.sampleBytes(),
       "the voice lacks units that Czech needs: ř"},
  };
  for (const Case& c : cases) {
    const std::string why = VoiceRefusal(loadWritten(c.idx, c.vce, "refused").db);
    if (c.reason.empty())
      EXPECT_EQ(why, "") << c.what;
    else if (c.reason == "*")
      EXPECT_NE(why, "") << c.what;
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

// A FIFO or a device in place of a voice file is refused at once (no writer is waited for,
// the zero device is not read), and so is a file past its size limit; the refusal names it.
TEST(VoiceRefusal, OnlyRegularFilesWithinTheirLimitsAreRead) {
  const auto folder = testing::freshFolder("special");
  const VoiceFixture sound = czechVoice();
  // Each voice is written whole first and then has one file replaced, so the refusal can come only
  // from that file.
  sound.write(folder, "fifo");
  std::filesystem::remove(folder / "fifo.idx");
  // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a loader that
  // opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "fifo.idx").c_str(), 0600), 0);
  sound.write(folder, "zero");
  std::filesystem::remove(folder / "zero.vce");
  // The link leads to a device that never reports an end, so the check must look at the link's
  // target before reading.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.vce");
  sound.write(folder, "big");
  // Growing the file fills it with zero bytes up to one byte past the limit, the smallest size
  // that must be refused.
  std::filesystem::resize_file(folder / "big.idx", kMaxIndexBytes + 1);
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"fifo", (folder / "fifo.idx").string() + " is not a regular file"},
      {"zero", (folder / "zero.vce").string() + " is not a regular file"},
      {"big", (folder / "big.idx").string() + " is larger than"},
  };
  for (const auto& c : cases) {
    VoiceDatabase db;
    VoiceParameters params;
    LoadVoice(db, params, folder, platform::text::fromUtf8(c.name));
    EXPECT_NE(VoiceRefusal(db).find(c.reason), std::string::npos) << VoiceRefusal(db);
    EXPECT_EQ(db.loaded.units, 0u) << c.name;
  }
}

// A configured voice is a name: one reaching out of the voice folders is refused, one not
// found says where voices are looked for, and a voice in a folder below the data folder is
// found.
TEST(VoiceRefusal, VoiceNamesAreNamesNotPaths) {
  const auto root = testing::freshFolder("names");
  const auto lib = root / "lib";
  // Only lib is passed to VoiceFilesForName; the expected texts show that share/mluvix beside it
  // is searched too, and named first.
  const auto share = root / "share" / "mluvix";
  std::filesystem::create_directories(lib);
  czechVoice().write(share / "extra", "Kid");
  czechVoice().write(share, "Male");
  const std::string where = "voices are looked for in " + share.string() + " and " + lib.string();
  const struct {
    const char* name;
    // The name "../mluvix/Male" is accepted because it leads back into the data folder: what
    // counts is where the path ends up, not whether it contains "..". An absolute name needs its
    // own case, since joining it to a folder with the path operator would drop the folder.
    std::string refusal;  // "" when found
  } cases[] = {
      {"Male", ""},
      {"extra/Kid", ""},
      {"../mluvix/Male", ""},
      {"../../../../etc/passwd",
       "voice \"../../../../etc/passwd\" not found: a voice is named by its name alone, and " +
           where},
      {"/etc/passwd",
       "voice \"/etc/passwd\" not found: a voice is named by its name alone, and " + where},
      {"Nobody", "voice \"Nobody\" not found: " + where},
  };
  for (const auto& c : cases) {
    const VoiceFiles files = VoiceFilesForName(lib, c.name);
    EXPECT_EQ(files.refusal, c.refusal) << c.name;
    VoiceDatabase db;
    VoiceParameters params;
    LoadVoiceFiles(db, params, files);
    // The refusal found while resolving the name must pass through LoadVoiceFiles into the
    // database unchanged, so that the user reads about the name and not just that the voice has no
    // units.
    EXPECT_EQ(VoiceRefusal(db), c.refusal) << c.name;
    EXPECT_EQ(db.loaded.units, c.refusal.empty() ? 60u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace mluvix
