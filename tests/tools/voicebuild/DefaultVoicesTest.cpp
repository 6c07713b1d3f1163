// SPDX-License-Identifier: GPL-3.0-or-later
// The voices as the build made them (share/mluvix/Male.*, Female.*, Child.*, Male2.*). A
// voice whose Festival source is not installed is not built, and its tests are skipped.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "engine/frontend/Transcribe.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"
#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/Build.h"
#include "tools/voicebuild/Inventory.h"
#include "tools/voicebuild/VoiceFile.h"

namespace mluvix::voice {
namespace {

namespace fs = std::filesystem;
using platform::text::fromUtf8;
using platform::text::toUtf8;

fs::path voiceBase(const char* name) {
  return fs::path(MLUVIX_BINARY_DIR) / "share" / "mluvix" / name;
}

// The Festival voice each is recorded from (tools/voicebuild/CMakeLists.txt).
std::string festivalVoiceOf(const std::string& name) {
  if (name == "Male") return "czech_machac";
  if (name == "Female") return "czech_dita";
  if (name == "Child") return "czech_krb";
  return "czech_ph";
}

bool festivalVoiceInstalled(const std::string& festvoice) {
  return fs::exists("/usr/share/festival/voices/czech/" + festvoice + "/festvox/" + festvoice +
                    ".scm");
}

class DefaultVoice : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    base_ = voiceBase(GetParam());
    if (!fs::exists(IndexPath(base_)) && !festivalVoiceInstalled(festivalVoiceOf(GetParam())))
      GTEST_SKIP() << GetParam() << ": its Festival source is not installed";
    ASSERT_TRUE(fs::exists(IndexPath(base_))) << "build the voices target first";
    InitRenderer(engine_);
    engine_.queue.Volume = 10;
    LoadVoiceFiles(engine_.voice, engine_.voiceParams, IndexPath(base_), SamplePath(base_));
  }
  // The words of a text with their punctuation class, cut at spaces.
  std::vector<std::pair<std::u16string, std::int16_t>> words(std::u16string_view text) {
    std::vector<std::pair<std::u16string, std::int16_t>> out;
    std::u16string w;
    auto flush = [&](std::int16_t cls) {
      if (!w.empty()) out.emplace_back(w, cls);
      w.clear();
    };
    for (char16_t c : text) {
      if (c == u' ')
        flush(0);
      else if (c == u'.' || c == u':')
        flush(1);
      else if (c == u'?')
        flush(2);
      else if (c == u',')
        flush(3);
      else
        w += c;
    }
    flush(0);
    return out;
  }
  // Token names of a unit string.
  static std::vector<std::u16string> names(std::u16string_view units) {
    std::vector<std::u16string> out;
    std::size_t from = 0;
    while (from < units.size()) {
      const std::size_t space = std::min(units.find(u' ', from), units.size());
      const std::u16string_view token = units.substr(from, space - from);
      out.emplace_back(token.substr(0, std::min(token.find(u','), token.size())));
      from = space + 1;
    }
    return out;
  }
  static std::u16string pause(std::int16_t cls) {
    return cls == 1 || cls == 2 ? u" -,70,0" : cls == 3 ? u" -,40,0" : u"";
  }
  fs::path base_;
  Engine engine_;
};

// Every inventory unit is there, and none has marks the renderer would trip over.
TEST_P(DefaultVoice, HoldsTheInventoryWithSoundMarks) {
  std::ostringstream out;
  EXPECT_EQ(ShowVoiceInfo(base_, false, out), 0) << out.str();
  std::cout << GetParam() << ": " << out.str().substr(0, out.str().find('\n')) << ", "
            << fs::file_size(IndexPath(base_)) + fs::file_size(SamplePath(base_)) << " bytes\n";
}

// Each marked unit alone, at the factors, tempos, states and pitch offsets the rules and the
// client can give it, passes the stop test of the grain loop: it comes out shorter than the
// twice-its-length segment that a unit never stopping keeps.
TEST_P(DefaultVoice, EveryMarkedUnitStopsInTheGrainLoop) {
  const BuiltVoice voice = ReadVoice(base_);
  int checked = 0;
  for (const BuiltUnit& u : voice.units) {
    if (u.marks.empty()) continue;
    const InventoryUnit* inv = FindInventoryUnit(u.name);
    const bool vowel = inv && (inv->kind == UnitKind::Vowel || inv->kind == UnitKind::Pair);
    const std::vector<std::u16string> factors =
        vowel ? std::vector<std::u16string>{u".1", u".3", u".5"}
              : std::vector<std::u16string>{u"1"};
    for (std::int16_t tempo : {-10, 0, 10}) {
      engine_.queue.Tempo = tempo;
      for (const auto& f : factors) {
        for (const char16_t* tail : {u",0,0", u",0,32", u",10,0", u",11,32", u",3,10"}) {
          const std::u16string token = u.name + u"," + f + tail;
          const SampleSeq out = RenderUnitString(engine_, token);
          EXPECT_LT(upperBound(out), 2 * static_cast<int>(u.samples.size()))
              << toUtf8(token) << " tempo " << tempo;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 500);
}

// Every vowel, alone or in a pair, within 3 dB of the median vowel over the part a short
// vowel keeps (its first 0.3 from the split mark on: what is heard of it).
TEST_P(DefaultVoice, VowelLoudnessLevelled) {
  const BuiltVoice voice = ReadVoice(base_);
  std::vector<std::pair<double, std::u16string>> levels;
  for (const BuiltUnit& u : voice.units) {
    const InventoryUnit* inv = FindInventoryUnit(u.name);
    if (!inv || (inv->kind != UnitKind::Vowel && inv->kind != UnitKind::Pair)) continue;
    int from = 0;
    for (std::int16_t m : u.marks) {
      if (m < 0) from = -m;
    }
    const int to = from + static_cast<int>(0.3 * (static_cast<int>(u.samples.size()) - from));
    ASSERT_LT(from, to) << toUtf8(u.name);
    double e = 0;
    for (int k = from; k < to; ++k) e += double(u.samples[k]) * u.samples[k];
    levels.emplace_back(10 * std::log10(e / (to - from)), u.name);
  }
  auto sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2].first;
  std::cout << GetParam() << ": vowels from " << sorted.front().first - median << " dB ("
            << toUtf8(sorted.front().second) << ") to +" << sorted.back().first - median << " dB ("
            << toUtf8(sorted.back().second) << ") around the median\n";
  for (const auto& [db, name] : levels) EXPECT_NEAR(db, median, 3.0) << toUtf8(name);
}

// Every word of Debian's Czech dictionary (its stems) transcribes to units the voice has.
TEST_P(DefaultVoice, CoversTheCzechDictionary) {
  std::ifstream dic("/usr/share/hunspell/cs_CZ.dic");
  if (!dic) GTEST_SKIP() << "hunspell-cs not installed";
  std::string line;
  std::getline(dic, line);  // the word count
  std::size_t words = 0, missing = 0, unnameable = 0;
  std::set<std::u16string> missingNames;
  while (std::getline(dic, line)) {
    std::u16string word = fromUtf8(line.substr(0, line.find('/')));
    // The engine cuts a full stop off a word as its punctuation ("abstr.").
    std::erase(word, u'.');
    if (word.empty()) continue;
    ++words;
    for (const std::u16string& n : names(TranscribeWord(engine_, word, 0))) {
      if (n == u"-" || UnitExists(engine_.voice, n)) continue;
      // A letter Windows-1250 lacks (ø, å, õ, ã) cannot name a unit of any voice.
      const bool nameable = std::all_of(
          n.begin(), n.end(), [](char16_t c) { return platform::text::cp1250Code(c).has_value(); });
      ++(nameable ? missing : unnameable);
      if (missingNames.insert(n).second) {
        std::cout << (nameable ? "missing " : "not in Windows-1250: ") << toUtf8(n) << " in "
                  << line << "\n";
      }
    }
  }
  std::cout << GetParam() << ": " << words << " dictionary words, " << missing << " units missing, "
            << unnameable << " letters outside Windows-1250\n";
  EXPECT_GT(words, 100000u);
  EXPECT_EQ(missing, 0u);
}

const char16_t* const kSentences[] = {
    u"Dobrý den, vítejte ve hře Hádanka.",
    u"Příliš žluťoučký kůň úpěl ďábelské ódy.",
    u"Kolik je hodin? Napiš slovo chobotnice.",
};

// Rendered sentences: no clipped samples, and no click where units meet.
TEST_P(DefaultVoice, SentencesRenderWithoutClipsOrClicks) {
  int joins = 0;
  for (const char16_t* sentence : kSentences) {
    for (const auto& [word, cls] : words(sentence)) {
      const std::u16string units = TranscribeWord(engine_, word, cls);
      const SampleSeq all = RenderUnitString(engine_, units);
      const int n = upperBound(all);
      for (int k = 0; k < n; ++k) {
        ASSERT_LT(std::abs(int{all[k]}), 32767) << toUtf8(word) << " clipped at " << k;
      }
      // Where unit k + 1 starts: the length the word has with its first k + 1 units.
      std::vector<int> bounds{0};
      std::u16string prefix;
      for (const std::u16string& token : [&] {
             std::vector<std::u16string> t;
             std::size_t from = 0;
             while (from < units.size()) {
               const std::size_t sp = std::min(units.find(u' ', from), units.size());
               t.emplace_back(units.substr(from, sp - from));
               from = sp + 1;
             }
             return t;
           }()) {
        prefix += (prefix.empty() ? u"" : u" ") + token;
        bounds.push_back(upperBound(RenderUnitString(engine_, prefix)));
      }
      auto maxStep = [&](int from, int to) {
        int m = 0;
        for (int k = std::max(1, from); k < std::min(n, to); ++k) {
          m = std::max(m, std::abs(all[k] - all[k - 1]));
        }
        return m;
      };
      for (std::size_t b = 1; b + 1 < bounds.size(); ++b) {
        const int at = bounds[b];
        const int inside = std::max(maxStep(bounds[b - 1], at - 2), maxStep(at + 3, bounds[b + 1]));
        // Units cut out of running speech meet at full level, where the grains of both
        // overlap: a glottal pulse there may rise a little more steeply than inside either
        // unit. A click is a step well beyond every pulse.
        EXPECT_LE(maxStep(at - 2, at + 3), inside * 1.1) << toUtf8(word) << " join " << b;
        ++joins;
      }
    }
  }
  EXPECT_GT(joins, 20);
}

// The demo sentence lasts within 25% of the Festival voice's own reading of it.
TEST_P(DefaultVoice, DurationCloseToFestival) {
  if (std::system("command -v text2wave >/dev/null 2>&1") != 0) GTEST_SKIP() << "no festival";
  const std::u16string sentence = kSentences[0];
  std::size_t samples = 0;
  for (const auto& [word, cls] : words(sentence)) {
    samples +=
        upperBound(RenderUnitString(engine_, TranscribeWord(engine_, word, cls) + pause(cls)));
  }
  const fs::path dir = fs::temp_directory_path() / ("mluvix-dur-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << platform::text::toUtf8(sentence);
  const std::string festvoice = festivalVoiceOf(GetParam());
  const std::string cmd = "iconv -f utf-8 -t iso-8859-2 " + (dir / "s.txt").string() +
                          " | text2wave -eval '(voice_" + festvoice + ")' -o " +
                          (dir / "s.wav").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Recording festival = readRecording(dir / "s.wav");
  fs::remove_all(dir);
  const double ours = samples / double(kSampleRate);
  const double theirs = festival.samples.size() / double(festival.rate);
  std::cout << GetParam() << ": " << ours << " s against Festival's " << theirs << " s\n";
  EXPECT_NEAR(ours / theirs, 1.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Voices, DefaultVoice,
                         ::testing::Values("Male", "Female", "Child", "Male2"));

}  // namespace
}  // namespace mluvix::voice
