// The spelling hints' data files against hunspell-cs: every word the rules file lists is a
// Czech word, every part of a word occurs in one, every family is a listed word, and the
// committed table of longer forms is what its generator makes of the installed dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "game/play/SpellingHints.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Affixes.h"
#include "tools/dictgen/LongerForms.h"

namespace hadanka::spelling {
namespace {

namespace fs = std::filesystem;
namespace dictgen = mluvix::dictgen;
using platform::text::fromUtf8;
using platform::text::toUtf8;

const fs::path kRules = MLUVIX_SOURCE_DIR "/game/data/pravopis.txt";
const fs::path kForms = MLUVIX_SOURCE_DIR "/game/data/tvary.txt";
const fs::path kDic = "/usr/share/hunspell/cs_CZ.dic";
const fs::path kAff = "/usr/share/hunspell/cs_CZ.aff";

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Hunspell {
  dictgen::AffixFile affixes;
  std::vector<dictgen::DictionaryEntry> entries;
};

const Hunspell& hunspell() {
  static const Hunspell h{dictgen::ReadAffixFile(kAff), dictgen::ReadDictionaryEntries(kDic)};
  return h;
}

// Each key of the rules file (its kind and its text), asterisks kept.
std::vector<std::pair<std::string, std::u16string>> keysOfRulesFile() {
  std::vector<std::pair<std::string, std::u16string>> keys;
  for (const auto& line : platform::text::splitLines(fromUtf8(readBytes(kRules)))) {
    if (line.empty() || line[0] == u'#') continue;
    const auto first = line.find(u' ');
    const auto second = line.find(u' ', first + 1);
    keys.emplace_back(toUtf8(line.substr(0, first)), line.substr(first + 1, second - first - 1));
  }
  return keys;
}

TEST(SpellingData, EveryWordIsACzechWordAndEveryPartOccursInOne) {
  if (!fs::exists(kDic) || !fs::exists(kAff)) GTEST_SKIP() << "hunspell-cs is not installed";
  std::set<std::u16string> words;  // whole-word keys, still to be found
  std::vector<WordKey> parts;
  std::vector<bool> partFound;
  for (const auto& [kind, key] : keysOfRulesFile()) {
    if (kind == "p") continue;  // a prefix is not a word
    if (key.find(u'*') == std::u16string::npos) {
      words.insert(platform::text::toLower(key));
    } else {
      parts.push_back(ParseWordKey(key));
      partFound.push_back(false);
    }
  }
  ASSERT_GT(words.size(), 100u);
  ASSERT_GT(parts.size(), 150u);
  for (const auto& entry : hunspell().entries) {
    for (const auto& form : dictgen::ExpandSuffixes(hunspell().affixes, entry)) {
      const std::u16string lower = platform::text::toLower(form);
      words.erase(lower);
      for (std::size_t i = 0; i < parts.size(); ++i)
        if (!partFound[i] && !parts[i].matches(lower).empty()) partFound[i] = true;
    }
  }
  for (const auto& w : words) ADD_FAILURE() << toUtf8(w) << " is not a word of hunspell-cs";
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_TRUE(partFound[i]) << toUtf8(parts[i].text) << " occurs in no word of hunspell-cs";
}

TEST(SpellingData, FamiliesAreListedWords) {
  SpellingData data;
  std::vector<std::string> errors;
  ReadRulesFile(fromUtf8(readBytes(kRules)), data, &errors);
  EXPECT_TRUE(errors.empty());
  const std::set<std::u16string> listed(data.listedWords.begin(), data.listedWords.end());
  for (const auto& m : data.families)
    EXPECT_TRUE(listed.contains(m.family) || m.family == u"-vy" || m.family == u"-vý")
        << toUtf8(m.key.text) << ": " << toUtf8(m.family);
  // Every member's key holds a y or ý after one of b, f, l, m, p, s, v, z: the letter it
  // explains.
  for (const auto& m : data.families) {
    bool hasY = false;
    for (std::size_t i = 1; i < m.key.text.size(); ++i)
      hasY |= (m.key.text[i] == u'y' || m.key.text[i] == u'ý') &&
              std::u16string_view(u"bflmpsvz").find(m.key.text[i - 1]) != std::u16string_view::npos;
    EXPECT_TRUE(hasY || m.key.text.starts_with(u"y") || m.key.text.starts_with(u"ý"))
        << toUtf8(m.key.text);
  }
}

TEST(SpellingData, CommittedFormsAreWhatTheGeneratorMakes) {
#ifdef MLUVIX_SANITIZED_BUILD
  GTEST_SKIP() << "checked by the optimised build";
#endif
  if (!fs::exists(kDic) || !fs::exists(kAff)) GTEST_SKIP() << "hunspell-cs is not installed";
  const std::string generated =
      dictgen::FormatLongerForms(dictgen::MakeLongerForms(hunspell().affixes, hunspell().entries));
  EXPECT_TRUE(generated == readBytes(kForms))
      << "game/data/tvary.txt is stale: build/tools/mluvix-dictgen-forms -o game/data/tvary.txt";
}

}  // namespace
}  // namespace hadanka::spelling
