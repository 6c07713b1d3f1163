// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frontend/Dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "tests/engine/voice/VoiceFixture.h"

namespace mluvix {
namespace {

using platform::text::fromUtf8;
using platform::text::toUtf8;

DictionaryTable loadText(std::string_view bytes) {
  const auto folder = testing::freshFolder("dict");
  testing::VoiceFixture::writeFile(folder / "dict.def", bytes);
  return LoadDictionary(folder / "dict.def");
}

std::string describe(const DictionaryTable& t) {
  std::string s;
  for (const DictionaryEntry& e : t) {
    s += toUtf8(e.Key) + "=" + toUtf8(e.Replacement) + "/" + std::to_string(e.Mode) + ";";
  }
  return s;
}

TEST(Dictionary, MissingFileGivesOneEmptyEntry) {
  const DictionaryTable t = LoadDictionary(testing::freshFolder("dict") / "dict.def");
  EXPECT_EQ(describe(t), "=/0;");
  EXPECT_EQ(toUtf8(ApplyDictionary(t, u"Ahoj světe")), "ahoj světe");
}

TEST(Dictionary, LineRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"word repl\r\n", "word=repl/0;"},
      {"*ing ink\n", "ing=ink/1;"},
      {"super* sůpr\r", "super=sůpr/2;"},
      {"*ph* f", "ph=f/3;"},
      {"a b\r\n\r\nc d\n\ne f\rg h", "a=b/0;c=d/0;e=f/0;g=h/0;"},  // any line end, empty lines
      {"two  spaces\nthree fields here\nnospace\n lead\ntrail \n", "trail=/0;"},
      {"* lone\n** double\n*** triple\n", "*=triple/3;"},  // empty keys are skipped
      {"x y\nx z\n", "x=y/0;x=z/0;"},                      // file order kept
      {"Velké malé\n", "Velké=malé/0;"},
      {"\xEF\xBB\xBFp\xC5\x99i ok\n", "při=ok/0;"},  // UTF-8 with a mark
      {"\xE8"
       "aj \xE8"
       "aj\xED\r\n",
       "čaj=čají/0;"},                      // Windows-1250
      {"tab\there x\n", "tab\there=x/0;"},  // only spaces split
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(describe(loadText(text)), expected) << text;
  }
}

TEST(Dictionary, SearchByMode) {
  // Each row: the file, a token, the expected SearchDictionary result ("" = no entry).
  const struct {
    const char* file;
    const char* token;
    const char* expected;
  } cases[] = {
      {"auto autó", "auto", "autó"},
      {"auto autó", "autobus", ""},
      {"*ing ink", "ping", "pink"},
      {"*ing ink", "pingpong", ""},  // the ending only
      {"super* sůpr", "superman", "sůprman"},
      {"super* sůpr", "nesuper", ""},
      {"*ph* f", "phph", "ff"},
      {"*ph* f", "graph", "graf"},
      {"*ph* f\n*gr* x", "graph", "graf"},       // the first matching entry ends the search
      {"*PH* f", "graph", "graph"},              // found ignoring case, replaced respecting it
      {"*PH* f\n*ph* v", "graph", "graph"},      // ... and the search still ends there
      {"AUTO x\n*AUTO x\nAUTO* x", "auto", ""},  // upper-case keys never match modes 0 to 2
      {"x one\nx two", "x", "one"},              // first line wins
      {"prázdné ", "prázdné", ""},               // empty replacement: no effect
      {"*ing ", "ping", "p"},                    // ... but an ending is still cut
  };
  for (const auto& c : cases) {
    const DictionaryTable t = loadText(c.file);
    EXPECT_EQ(toUtf8(SearchDictionary(fromUtf8(c.token), t)), c.expected)
        << c.file << " / " << c.token;
    const std::string lookup = *c.expected ? c.expected : c.token;
    EXPECT_EQ(toUtf8(LookupToken(t, fromUtf8(c.token))), lookup) << c.file << " / " << c.token;
  }
}

TEST(Dictionary, ApplyWalksTokensAndSeparators) {
  const DictionaryTable t = loadText(
      "pes čokl\n"
      "*ing ink\n"
      "; středník\n"
      ". tečka\n"
      "sto stó\n");
  const std::pair<const char*, const char*> cases[] = {
      {"Pes", "čokl"},                     // lower-cased first
      {"pes;ping", "čokl;pink"},           // the separator after a token is kept as is
      {";pes", "středníkčokl"},            // a leading separator is looked up
      {"pes;;ping", "čokl;středníkpink"},  // ... as is one after another separator
      {" sto  deset", " stó  deset"},      // the spaces from number expansion
      {"a.b-c,d\te", "a.b-c,d\te"},
      {"pes.", "čokl."},
      {"", ""},
  };
  for (const auto& [word, expected] : cases) {
    EXPECT_EQ(toUtf8(ApplyDictionary(t, fromUtf8(word))), expected) << word;
  }
}

// The search as the dictionary's description gives it, entry by entry, each comparison made
// afresh: the engine's search (which lower-cases the token once) must give the same results.
std::u16string searchEntryByEntry(std::u16string_view token, const DictionaryTable& table) {
  for (const DictionaryEntry& e : table) {
    const std::u16string_view key = e.Key;
    if (e.Mode == 0 && token == key) return e.Replacement;
    if (e.Mode == 1 && token.size() >= key.size() && token.substr(token.size() - key.size()) == key)
      return std::u16string(token.substr(0, token.size() - key.size())) + e.Replacement;
    if (e.Mode == 2 && token.substr(0, key.size()) == key)
      return e.Replacement + std::u16string(token.substr(key.size()));
    if (e.Mode == 3 && !key.empty() &&
        platform::text::toLower(token).find(platform::text::toLower(key)) != std::u16string::npos) {
      std::u16string out(token);
      for (std::size_t at = 0; (at = out.find(key, at)) != std::u16string::npos;
           at += e.Replacement.size())
        out.replace(at, key.size(), e.Replacement);
      return out;
    }
  }
  return {};
}

TEST(Dictionary, SearchGivesWhatTheEntryByEntryScanGives) {
  const DictionaryTable shipped = LoadDictionary(MLUVIX_SOURCE_DIR "/engine/data/dict.def");
  ASSERT_GT(shipped.size(), 50u);
  // Tokens made from every key, in lower and mixed case, inside other letters and alone.
  std::vector<std::u16string> tokens = {u"", u"a", u"kde", u"KDE", u"Kde", u"dub", u"obchod"};
  for (const DictionaryEntry& e : shipped) {
    for (const std::u16string& t : {e.Key, u"o" + e.Key, e.Key + u"a", u"pře" + e.Key + u"ka"}) {
      tokens.push_back(t);
      tokens.push_back(platform::text::toUpper(t));
      std::u16string mixed = t;
      if (!mixed.empty()) mixed[0] = platform::text::toUpper(mixed[0]);
      tokens.push_back(mixed);
    }
  }
  for (const std::u16string& token : tokens)
    EXPECT_EQ(SearchDictionary(token, shipped), searchEntryByEntry(token, shipped))
        << toUtf8(token);
}

}  // namespace
}  // namespace mluvix
