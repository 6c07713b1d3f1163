// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Festival.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include "platform/text/Text.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/voicebuild/SyntheticVoice.h"
#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/Build.h"
#include "tools/voicebuild/UnitBuilder.h"

namespace mluvix::voice {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 32000;  // what Festival's Czech voices write

// Truncates to a whole sample: 0.15 s is sample 4800.
std::size_t at(double seconds) {
  return static_cast<std::size_t>(seconds * kRate);
}

// Festival's timing of a one-phone item: 0.15 s pause, 0.3 s phone, 0.15 s pause.
const FestivalResult kTiming{{{"#", 0.15}, {"a", 0.45}, {"#", 0.6}}};

// Full-scale noise as Festival writes it: values across the whole scale, some pinned at the
// ends, `amplitude` 1 for the bursts seen in the voices.
void injectBurst(std::vector<double>& s, double from, std::size_t length, double amplitude) {
  std::uint32_t seed = 99;
  for (std::size_t k = at(from); k < at(from) + length && k < s.size(); ++k) {
    seed = seed * 1664525u + 1013904223u;
    // The values spread over -1.3..1.3 times the amplitude before the clamp, so nearly a quarter
    // of them end up pinned. The burst replaces the samples already there; it is not added to
    // them.
    const double v = ((seed >> 8) / double(1 << 24) * 2 - 1) * 1.3 * amplitude;
    s[k] = std::clamp(v, -0.9999 * amplitude, 0.9999 * amplitude);
  }
}

// Frication: white noise swinging by up to `jump` between samples.
void addFrication(std::vector<double>& s, double from, double to, double jump) {
  std::uint32_t seed = 7;
  for (std::size_t k = at(from); k < at(to) && k < s.size(); ++k) {
    seed = seed * 1664525u + 1013904223u;
    // The values stay within half of jump on either side of zero, so two neighbours inside the
    // noise differ by less than jump.
    s[k] = ((seed >> 8) / double(1 << 24) - 0.5) * jump;
  }
}

// A 200 Hz vowel between two near-silent pauses, laid out as kTiming.
std::vector<double> recordedVowel(double gain = 1) {
  std::vector<double> s(at(0.6), 0.0);
  std::uint32_t seed = 5;
  for (double& v : s) {
    seed = seed * 1664525u + 1013904223u;
    // The pauses get noise of at most 0.0001, not pure zeros.
    v = ((seed >> 8) / double(1 << 24) - 0.5) * 2e-4;
  }
  // The vowel lasts 0.3 s and overwrites the noise from sample 4800 on. The write is not
  // bounds-checked, so a longer vowel must still fit in the 0.45 s left.
  const auto vowel = testing::makeVoice({200, 200, 0.01, 1, 0.3}, kRate);
  for (std::size_t k = 0; k < vowel.samples.size(); ++k) {
    // A gain above 1 drives the peaks into the clamp, which is how the clipped case below is made.
    s[at(0.15) + k] = std::clamp(vowel.samples[k] * gain, -0.9999, 0.9999);
  }
  return s;
}

// near is compared only when flagged is true, so the other cases leave it at 0.
struct DetectorCase {
  const char* what;
  std::vector<double> samples;
  double maxJump;
  bool flagged;
  double near = 0;  // seconds, where the burst is to be found
};

// Each case starts from a new recordedVowel and puts at most one disturbance into it. The timing
// passed with it is kTiming, so the vowel lies between 0.15 and 0.45 s and the rest is pause.
std::vector<DetectorCase> detectorCases() {
  std::vector<DetectorCase> c;
  c.push_back({"clean vowel", recordedVowel(), kMaxJumpVowel, false});
  // The loud vowels of the male voice are clipped: many samples at full scale, no jumps.
  c.push_back({"vowel clipped at full scale", recordedVowel(4), kMaxJumpVowel, false});
  {
    auto s = recordedVowel();
    addFrication(s, 0.15, 0.23, 0.95);  // like ři, co: jumps up to 0.97
    c.push_back({"fricative onset, pair limit", s, kMaxJumpSpeech, false});
    // The same samples as in the case before, flagged only because a vowel has the lower limit.
    // 0.19 is the middle of the frication, so the 0.04 s tolerance of the test covers all of it.
    c.push_back({"fricative onset, vowel limit", s, kMaxJumpVowel, true, 0.19});
  }
  {
    auto s = recordedVowel();
    addFrication(s, 0.40, 0.465, 0.95);  // a tail 15 ms into the pause: still the phone
    c.push_back({"frication into the pause margin", s, kMaxJumpSpeech, false});
  }
  {
    auto s = recordedVowel();
    // 160 samples are 5 ms.
    injectBurst(s, 0.55, 160, 1);
    c.push_back({"full-scale burst in the trailing pause", s, kMaxJumpSpeech, true, 0.55});
  }
  {
    auto s = recordedVowel();
    // Five samples are 0.16 ms, so a burst must be caught by its jumps, not by its length.
    injectBurst(s, 0.553, 5, 1);
    c.push_back({"five-sample burst", s, kMaxJumpSpeech, true, 0.553});
  }
  {
    auto s = recordedVowel();
    // Clamped at 0.35 on both sides, so no step inside it exceeds 0.7. It is flagged because a
    // pause is held to a stricter limit than a phone; the test without timing lets the same burst
    // pass.
    injectBurst(s, 0.55, 40, 0.35);  // jumps up to 0.7, below either phone limit
    c.push_back({"small burst in the trailing pause", s, kMaxJumpSpeech, true, 0.55});
  }
  {
    auto s = recordedVowel();
    injectBurst(s, 0.05, 40, 1);
    c.push_back({"burst in the leading pause", s, kMaxJumpSpeech, true, 0.05});
  }
  {
    auto s = recordedVowel();
    injectBurst(s, 0.30, 40, 1);
    c.push_back({"burst inside the vowel", s, kMaxJumpSpeech, true, 0.30});
  }
  return c;
}

TEST(NoiseBurst, FoundOnlyWhereTheRecordingHasOne) {
  for (const DetectorCase& c : detectorCases()) {
    SCOPED_TRACE(c.what);
    FestivalItem item{"u000", {{"a", 0.3}}, 200, 200};
    item.maxJump = c.maxJump;
    const auto burst = FindNoiseBurst(c.samples, kRate, item, kTiming);
    // The two must agree before burst is read; a mismatch ends the test here and the trace names
    // the case.
    ASSERT_EQ(burst.has_value(), c.flagged);
    if (burst) {
      EXPECT_NEAR(static_cast<double>(burst->at) / kRate, c.near, 0.04);
    }
  }
}

// Without timing the whole recording is held to the item's limit.
TEST(NoiseBurst, WithoutTimingTheItemLimitHoldsThroughout) {
  auto s = recordedVowel();
  // Without segment times nothing marks this stretch as a pause, so only the item's limit applies
  // and the small burst stays below it.
  injectBurst(s, 0.55, 40, 0.35);
  EXPECT_FALSE(FindNoiseBurst(s, kMaxJumpSpeech));
  injectBurst(s, 0.50, 40, 1);
  const auto burst = FindNoiseBurst(s, kMaxJumpSpeech);
  ASSERT_TRUE(burst);
  // The small burst is still in the recording but cannot jump by more than 0.7, so a jump above
  // 1.25 belongs to the new one.
  EXPECT_GT(burst->jump, 1.25);
  EXPECT_GE(burst->at, at(0.50));
  EXPECT_LT(burst->at, at(0.50) + 40);
}

// Festival stood in by a runner that reads the batch script and writes what Festival would:
// a clean recording per item, its segment line and its pitch marks, and a burst into the
// recordings `burst` picks.
class FakeFestival {
 public:
  // file, items in the script, how many times the file was made before -> burst or not.
  std::function<bool(const std::string&, std::size_t, int)> burst = [](auto&&...) { return false; };

  // The returned function keeps a pointer to this object, so the fake must outlive the synthesis
  // that uses it. With more than one job it may be called from several threads, hence the mutex
  // around the counters.
  FestivalRunner runner() {
    return [this](const fs::path& script, const fs::path& output) { return run(script, output); };
  }

  // Returns a copy, in the order in which the runs finished.
  std::vector<std::size_t> batchSizes() {
    std::lock_guard lock(mutex_);
    return sizes_;
  }
  // The lookup adds a zero entry for a file never made, so the answer is then 0.
  int made(const std::string& file) {
    std::lock_guard lock(mutex_);
    return made_[file];
  }

 private:
  bool run(const fs::path& script, const fs::path& output) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // The capture is the path without ".wav". The pattern follows the script's wording exactly: if
    // that line of the script changes, the fake finds no items and writes no recordings.
    static const std::regex save(R"(\(utt\.save\.wave utt "([^"]+)\.wav" 'riff\))");
    std::vector<fs::path> bases;
    for (std::sregex_iterator m(all.begin(), all.end(), save), end; m != end; ++m) {
      bases.emplace_back((*m)[1].str());
    }
    std::ofstream out(output);
    for (const fs::path& base : bases) {
      const std::string file = base.filename().string();
      int before;
      {
        std::lock_guard lock(mutex_);
        // before is the count without this run, so 0 means the first synthesis. The lock covers
        // only the counter, and the recordings are made outside it.
        before = made_[file]++;
      }
      auto s = recordedVowel();
      // Called without the lock, so a burst function must not change shared state. The ones in
      // kRecordCases look only at their arguments.
      if (burst(file, bases.size(), before)) injectBurst(s, 0.55, 160, 1);
      writeWav(base.string() + ".wav", s, kRate);
      // Two times in the track, which the recording test expects to read back as two marks from
      // the .pm file.
      std::ofstream(base.string() + ".trk") << "EST_File Track\nEST_Header_End\n0.2 1\n0.205 1\n";
      // The same times as kTiming, so the injected burst at 0.55 s falls into the trailing pause.
      out << "SEG " << file << " # 0.15 a 0.45 # 0.6\n";
    }
    std::lock_guard lock(mutex_);
    // Added when the run is done, one entry per call of the runner.
    sizes_.push_back(bases.size());
    return true;
  }

  std::mutex mutex_;
  std::vector<std::size_t> sizes_;
  std::map<std::string, int> made_;
};

// madeOfU003 counts the run in a batch and the tries alone together, so it is at most tries + 1.
struct RecordCase {
  const char* what;
  std::function<bool(const std::string&, std::size_t, int)> burst;
  int tries;
  bool fails;
  int madeOfU003;  // times u003 was synthesised
};

// In the third case before is 0 in the batch and 1 and 2 in the first tries alone, all with a
// burst; the next try sees 3 and is clean, which makes four. A burst every time uses up the batch
// and four tries, five in all, and ends in an error. With no tries the first burst is already the
// error.
const RecordCase kRecordCases[] = {
    {"clean", [](const std::string&, std::size_t, int) { return false; }, 4, false, 1},
    {"burst in a batch, clean alone",
     [](const std::string& f, std::size_t items, int) { return f == "u003" && items > 1; }, 4,
     false, 2},
    {"burst also in the first two tries alone",
     [](const std::string& f, std::size_t, int before) { return f == "u003" && before < 3; }, 4,
     false, 4},
    {"burst every time", [](const std::string& f, std::size_t, int) { return f == "u003"; }, 4,
     true, 5},
    {"burst and no tries", [](const std::string& f, std::size_t, int) { return f == "u003"; }, 0,
     true, 1},
};

class FestivalRecording : public ::testing::TestWithParam<RecordCase> {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Removing the folder
    // first clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("mluvix-festival-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(FestivalRecording, BurstsAreMadeAgainAloneOrNamed) {
  const RecordCase& c = GetParam();
  FakeFestival fake;
  fake.burst = c.burst;
  std::vector<FestivalItem> items;
  for (int k = 0; k < 7; ++k) {
    // Only u003 has a name of its own, so a message that quotes "ę" can mean no other item.
    items.push_back({"u00" + std::to_string(k),
                     {{"e", 0.3}},
                     200,
                     200,
                     platform::text::toUtf8(k == 3 ? u"ę" : u"e"),
                     kMaxJumpVowel});
  }
  FestivalOptions opt;
  opt.jobs = 2;
  // Seven items do not fit into two batches of three, so there have to be three batches, shared by
  // two jobs.
  opt.batch = 3;
  opt.tries = c.tries;
  opt.runner = fake.runner();
  std::vector<std::string> notes;
  opt.note = [&](const std::string& n) { notes.push_back(n); };

  if (c.fails) {
    try {
      SynthesiseWithFestival("czech_dita", items, dir_, opt);
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      // The error has to give the unit's name, its file and the time of the burst. A clean item
      // such as u002 must not appear in it.
      EXPECT_NE(msg.find("\"ę\" (u003): noise burst at 0.55 s"), std::string::npos) << msg;
      EXPECT_EQ(msg.find("u002"), std::string::npos) << msg;
    }
  } else {
    const auto results = SynthesiseWithFestival("czech_dita", items, dir_, opt);
    ASSERT_EQ(results.size(), items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      SCOPED_TRACE(items[k].file);
      ASSERT_EQ(results[k].segments.size(), 3u);
      // A segment holds its end time, so this is the end of the vowel.
      EXPECT_DOUBLE_EQ(results[k].segments[1].second, 0.45);
      const Recording rec = readRecording(dir_ / (items[k].file + ".wav"));
      // Holds for u003 too: the file left in the folder must be the clean try, not the one with
      // the burst.
      EXPECT_FALSE(FindNoiseBurst(rec.samples, rec.rate, items[k], results[k]));
      EXPECT_EQ(ReadMarkTimes(dir_ / (items[k].file + ".pm")).size(), 2u);
    }
  }
  EXPECT_EQ(fake.made("u003"), c.madeOfU003);
  // One note for each new try. Made four times gives three notes; made once with no tries gives
  // none.
  EXPECT_EQ(notes.size(), static_cast<std::size_t>(std::min(c.madeOfU003 - 1, c.tries)));
  for (const std::string& n : notes) EXPECT_EQ(n.rfind("\"ę\" (u003): noise burst", 0), 0u) << n;
  for (int k = 0; k < 7; ++k) {
    if (k != 3) {
      // The other items of the batch with the burst are kept as they are; only the bad one is made
      // again.
      EXPECT_EQ(fake.made("u00" + std::to_string(k)), 1);
    }
  }
  // Seven items in batches of at most three, then every try alone.
  const auto sizes = fake.batchSizes();
  ASSERT_GE(sizes.size(), 3u);
  std::size_t inBatches = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    // The first three runs must be the batches, so tries alone may start only after the batches
    // are done.
    EXPECT_LE(sizes[k], k < 3 ? 3u : 1u);
    if (k < 3) inBatches += sizes[k];
  }
  EXPECT_EQ(inBatches, 7u);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordCase.
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.what;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and no two may be
// the same. The what texts therefore have to differ in more than punctuation.
std::string caseName(const ::testing::TestParamInfo<RecordCase>& param) {
  std::string n = param.param.what;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, FestivalRecording, ::testing::ValuesIn(kRecordCases), caseName);

// Real recordings of the units nearest the limits (the loudest frication, a plain vowel) pass
// the check, and the same recordings with a burst put in do not.
TEST(NoiseBurst, RealFestivalRecordings) {
  if (std::system("command -v festival >/dev/null 2>&1") != 0) GTEST_SKIP() << "no festival";
  const fs::path dir =
      fs::temp_directory_path() / ("mluvix-festival-real-" + std::to_string(::getpid()));
  for (const char* voice : {"czech_dita", "czech_machac"}) {
    SCOPED_TRACE(voice);
    std::vector<FestivalItem> items;
    for (const char16_t* name : {u"ři", u"co", u"si", u"s", u"e", u"ę"}) {
      const InventoryUnit* u = FindInventoryUnit(name);
      ASSERT_NE(u, nullptr);
      items.push_back({"u" + std::to_string(items.size()), u->phones, 200, 200,
                       platform::text::toUtf8(u->name),
                       u->kind == UnitKind::Vowel ? kMaxJumpVowel : kMaxJumpSpeech});
    }
    FestivalOptions opt;
    opt.jobs = 2;
    opt.tries = 0;  // a burst would fail the test instead of being made again
    const auto results = SynthesiseWithFestival(voice, items, dir / voice, opt);
    for (std::size_t k = 0; k < items.size(); ++k) {
      SCOPED_TRACE(items[k].name);
      Recording rec = readRecording(dir / voice / (items[k].file + ".wav"));
      EXPECT_FALSE(FindNoiseBurst(rec.samples, rec.rate, items[k], results[k]));
      // The last segment is the closing pause, so the end of the one before it is where that pause
      // starts.
      const double pause = results[k].segments[results[k].segments.size() - 2].second;
      std::uint32_t seed = 1;
      for (std::size_t s = 0; s < 5; ++s) {
        seed = seed * 1664525u + 1013904223u;
        // Five samples of full scale, with the sign taken from the top bit of the seed; a change
        // of sign is a jump of nearly 2. They start 0.1 s into the pause, which must be longer
        // than that.
        rec.samples[static_cast<std::size_t>((pause + 0.1) * rec.rate) + s] =
            (seed >> 31) ? 0.9999 : -0.9999;
      }
      EXPECT_TRUE(FindNoiseBurst(rec.samples, rec.rate, items[k], results[k]));
    }
  }
  fs::remove_all(dir);
}

// A voice's own carrier for a consonant replaces the inventory's for that consonant alone
// (both neighbours) and for the pairs it begins (the phone before), and for nothing else.
TEST(Carrier, AVoicesOwnChoiceMovesOnlyItsConsonant) {
  const std::vector<ConsonantCarrier> ph = {{"ch", "e", "a"}};
  const struct {
    const char16_t* unit;
    const std::vector<ConsonantCarrier>* chosen;
    const char* before;
    const char* after;
  } cases[] = {
      {u"ch", nullptr, "o", "e"},  // the inventory's
      {u"ch", &ph, "e", "a"},     {u"cha", nullptr, "o", "a"}, {u"cho", &ph, "e", "o"},
      {u"chi", &ph, "e", "m"},    {u"s", &ph, "o", "e"},       {u"sa", &ph, "o", "a"},
      {u"a", &ph, "a", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::text::toUtf8(c.unit) + (c.chosen ? " with ch=e,a" : ""));
    const InventoryUnit* unit = FindInventoryUnit(c.unit);
    ASSERT_NE(unit, nullptr);
    const Carrier carrier = c.chosen ? CarrierOf(*unit, *c.chosen) : CarrierOf(*unit);
    EXPECT_EQ(carrier.before.name, c.before);
    EXPECT_EQ(carrier.after.name, c.after);
  }
}

// A sonorant lead cuts the units beginning with l m n ň j v that much before Festival's
// boundary, and only those; a fricative trim ends f s š ch alone earlier, and only those.
TEST(RecordFestival, SonorantLeadAndFricativeTrimMoveOnlyTheirUnits) {
  if (std::system("command -v festival >/dev/null 2>&1") != 0 ||
      !fs::exists("/usr/share/festival/voices/czech/czech_dita"))
    GTEST_SKIP() << "no festival with czech_dita";
  const fs::path dir = mluvix::testing::makeScratchFolder("mluvix-lead");
  std::map<std::u16string, double> begins[2], ends[2];
  for (int lead = 0; lead < 2; ++lead) {
    FestivalOptions opt;
    opt.jobs = 2;
    opt.sonorantLead = lead * 0.03;
    opt.fricativeTrim = lead * 0.01;
    const fs::path rec = dir / std::to_string(lead);
    ASSERT_EQ(RecordFestival("czech_dita", 200, rec, opt, {u"a", u"na", u"ka", u"m", u"s"}), 5u);
    for (int k = 0; k < 5; ++k) {
      const Labels l = ReadLabels(rec / ("u00" + std::to_string(k) + ".lab"));
      ASSERT_TRUE(l.begin && l.end);
      begins[lead][l.name] = *l.begin;
      ends[lead][l.name] = *l.end;
    }
  }
  for (const char16_t* name : {u"a", u"na", u"ka", u"m", u"s"}) {
    const bool sonorant = name[0] == u'n' || name[0] == u'm';
    EXPECT_NEAR(begins[0][name] - begins[1][name], sonorant ? 0.03 : 0.0, 1e-4)
        << platform::text::toUtf8(name);
    EXPECT_NEAR(ends[0][name] - ends[1][name], name[0] == u's' ? 0.01 : 0.0, 1e-4)
        << platform::text::toUtf8(name);
  }
  fs::remove_all(dir);
}

// Units recorded by Festival between their carrier phones: cut where Festival's segments say,
// at full level at both ends (a vowel with no onset and no release), a voiced stop alone
// voiced throughout and ending in its release; the built voice keeps Festival's marks.
TEST(RecordFestival, UnitsCutOutOfRunningSpeech) {
  if (std::system("command -v festival >/dev/null 2>&1") != 0) GTEST_SKIP() << "no festival";
  const fs::path dir = mluvix::testing::makeScratchFolder("mluvix-carrier");
  // Mean power of a stretch in dB, with full scale at 0. The stretch is cut at the end of the
  // recording, an empty one divides by 1 instead of 0, and the 1e-12 turns pure silence into -120
  // dB instead of minus infinity.
  auto frameDb = [](const Recording& r, double from, double seconds) {
    const auto a = static_cast<std::size_t>(from * r.rate);
    const auto b = std::min(r.samples.size(), static_cast<std::size_t>((from + seconds) * r.rate));
    double e = 0;
    for (std::size_t k = a; k < b; ++k) e += r.samples[k] * r.samples[k];
    return 10 * std::log10(e / static_cast<double>(std::max<std::size_t>(1, b - a)) + 1e-12);
  };
  for (const auto& [voice, f0] : {std::pair{"czech_dita", 200.0}, {"czech_machac", 100.0}}) {
    SCOPED_TRACE(voice);
    const fs::path rec = dir / voice;
    FestivalOptions opt;
    opt.jobs = 2;
    ASSERT_EQ(RecordFestival(voice, f0, rec, opt, {u"o", u"u", u"i", u"b", u"p"}), 5u);
    std::map<std::string, Labels> labels;
    std::map<std::string, Recording> recordings;
    for (int k = 0; k < 5; ++k) {
      const std::string base = "u00" + std::to_string(k);
      const Labels l = ReadLabels(rec / (base + ".lab"));
      // Keyed by the name in the label file, so the checks do not depend on which number each unit
      // was given.
      labels[platform::text::toUtf8(l.name)] = l;
      recordings[platform::text::toUtf8(l.name)] = readRecording(rec / (base + ".wav"));
    }
    for (const char* v : {"o", "u", "i"}) {
      SCOPED_TRACE(v);
      const Labels& l = labels[v];
      ASSERT_TRUE(l.begin && l.end);
      // A vowel comes after the opening pause and a carrier phone, so it starts later than p,
      // which has no carrier before it.
      EXPECT_NEAR(*l.begin, kPauseSeconds + kCarrierSeconds, 1e-4);
      EXPECT_NEAR(*l.end - *l.begin, kVowelSeconds, 1e-4);
      const Recording& r = recordings[v];
      const double middle = frameDb(r, *l.begin + 0.1, 0.1);
      // The first and last 10 ms are compared with 0.1 s from inside the vowel. An onset or a
      // release would be well over 4 dB quieter.
      EXPECT_NEAR(frameDb(r, *l.begin, 0.01), middle, 4);
      EXPECT_NEAR(frameDb(r, *l.end - 0.01, 0.01), middle, 4);
    }
    {
      const Labels& l = labels["b"];
      ASSERT_TRUE(l.begin && l.end);
      // The first phone of b ends where its release starts, and the cut comes 8 ms after that.
      const double release = *l.begin + FindInventoryUnit(u"b")->phones[0].seconds;
      EXPECT_NEAR(*l.end, release + 0.008, 1e-4);
      const Recording& r = recordings["b"];
      // Both start beyond what frameDb can give for samples within full scale, so the first frame
      // replaces them. The loop leaves out a last frame shorter than 5 ms.
      double loudest = -200, quietest = 0;
      for (double t = *l.begin; t + 0.005 <= *l.end; t += 0.005) {
        loudest = std::max(loudest, frameDb(r, t, 0.005));
        quietest = std::min(quietest, frameDb(r, t, 0.005));
      }
      EXPECT_GT(quietest, loudest - 20) << "a near-silent stretch inside b";
    }
    EXPECT_NEAR(*labels["p"].begin, kPauseSeconds, 1e-4);  // p and t follow a pause

    std::ostringstream log;
    BuildOptions build;
    build.input = rec;
    build.output = dir / (std::string(voice) + "-voice") / "V";
    build.progress = false;
    BuildVoice(build, log);
    const BuiltVoice built = ReadVoice(build.output);
    const Labels& l = labels["o"];
    std::vector<int> festival;
    // Marks in a built unit count samples from the unit's start at 22050 Hz, while the .pm times
    // count seconds from the start of the recording. Taking begin off brings both to the same
    // zero.
    const int begin = static_cast<int>(std::lround(*l.begin * 22050));
    for (int k = 0; k < 5; ++k) {
      const std::string base = "u00" + std::to_string(k);
      // Only the recording of "o" is used; its number is found through the label.
      if (ReadLabels(rec / (base + ".lab")).name != u"o") continue;
      for (double t : ReadMarkTimes(rec / (base + ".pm"))) {
        festival.push_back(static_cast<int>(std::lround(t * 22050)) - begin);
      }
    }
    for (const BuiltUnit& u : built.units) {
      if (u.name != u"o") continue;
      ASSERT_GE(u.marks.size(), 20u);
      for (std::int16_t m : u.marks) {
        // The match is exact to the sample, so a mark the builder had moved or detected itself
        // would fail unless it fell on one of Festival's.
        EXPECT_NE(std::find(festival.begin(), festival.end(), int{m}), festival.end()) << m;
      }
    }
  }
  mluvix::testing::removeScratchFolder(dir);
}

}  // namespace
}  // namespace mluvix::voice
