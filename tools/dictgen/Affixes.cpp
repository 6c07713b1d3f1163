/*
 * Reads a hunspell .aff and .dic pair into memory and spells out the suffixed forms of an entry.
 * Both readers load their whole file through readLines. A flag character links the two results: it
 * keys a list of rules in AffixFile and stands in an entry's flags, and ExpandSuffixes looks up
 * one with the other. Each rule decides through applies whether it fits the word.
 */
#include "tools/dictgen/Affixes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "game/play/SpellingHints.h"
#include "platform/text/Text.h"

namespace mluvix::dictgen {
namespace {

std::vector<std::u16string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::text::splitLines(platform::text::fromUtf8(bytes));
}

// One entry for each letter position: "[^kh]a" becomes {kh, negated} and {a}. A "[" without its
// "]" throws.
std::vector<SuffixRule::Letter> parseCondition(std::u16string_view text) {
  std::vector<SuffixRule::Letter> letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    SuffixRule::Letter l;
    if (text[i] == u'.') {
      // The set stays empty, so no letter is found in it and, negated, every letter passes.
      l.negated = true;
    } else if (text[i] == u'[') {
      const std::size_t close = text.find(u']', i);
      if (close == std::u16string_view::npos) throw std::runtime_error("bad affix condition");
      std::u16string_view set = text.substr(i + 1, close - i - 1);
      if (set.starts_with(u'^')) {
        l.negated = true;
        set.remove_prefix(1);
      }
      l.set = set;
      i = close;
    } else {
      l.set = text.substr(i, 1);
    }
    letters.push_back(std::move(l));
  }
  return letters;
}

}  // namespace

bool SuffixRule::applies(std::u16string_view word) const {
  // Both lengths matter: start below is an unsigned difference that would wrap, and ExpandSuffixes
  // cuts strip.size() letters off without a check of its own.
  if (word.size() < condition.size() || word.size() < strip.size() || !word.ends_with(strip))
    return false;
  const std::size_t start = word.size() - condition.size();
  for (std::size_t i = 0; i < condition.size(); ++i) {
    const bool in = condition[i].set.find(word[start + i]) != std::u16string::npos;
    if (in == condition[i].negated) return false;
  }
  return true;
}

AffixFile ReadAffixFile(const std::filesystem::path& affFile) {
  AffixFile affixes;
  const auto lines = readLines(affFile);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto header = hadanka::spelling::SplitFields(lines[i]);
    // A block: "SFX flag Y|N count", then count rules "SFX flag strip add[/flags] [condition]".
    if (header.size() < 4 || header[0] != u"SFX" || header[1].size() != 1 ||
        (header[2] != u"Y" && header[2] != u"N"))
      continue;
    const int count = std::stoi(platform::text::toUtf8(header[3]));
    auto& rules = affixes.suffixes[header[1][0]];
    // Moving i here uses up the rule lines, so the outer loop resumes after the block; a count
    // larger than the rest of the file stops at the last line.
    for (int n = 0; n < count && i + 1 < lines.size(); ++n) {
      const auto f = hadanka::spelling::SplitFields(lines[++i]);
      if (f.size() < 4 || f[0] != u"SFX") throw std::runtime_error("bad suffix rule");
      SuffixRule rule;
      rule.strip = f[2] == u"0" ? u"" : f[2];
      rule.add = f[3].substr(0, f[3].find(u'/'));
      if (rule.add == u"0") rule.add.clear();
      // With no condition, or a comment in its place, the rule fits any non-empty word ending in
      // strip.
      rule.condition = parseCondition(f.size() > 4 && !f[4].starts_with(u'#') ? f[4] : u".");
      rules.push_back(std::move(rule));
    }
  }
  return affixes;
}

std::vector<DictionaryEntry> ReadDictionaryEntries(const std::filesystem::path& dicFile) {
  std::vector<DictionaryEntry> entries;
  const auto lines = readLines(dicFile);
  for (std::size_t i = 1; i < lines.size(); ++i) {  // the first line is the count
    const std::u16string& line = lines[i];
    const std::size_t slash = line.find(u'/');
    DictionaryEntry e{line.substr(0, slash),
                      slash == std::u16string::npos ? u"" : line.substr(slash + 1)};
    // Flags end at the first blank, so fields after it are not taken for flags.
    if (const auto space = e.flags.find_first_of(u" \t"); space != std::u16string::npos)
      e.flags.resize(space);
    if (!e.word.empty()) entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<std::u16string> ExpandSuffixes(const AffixFile& affixes, const DictionaryEntry& entry) {
  std::vector<std::u16string> forms{entry.word};
  for (char16_t flag : entry.flags) {
    const auto it = affixes.suffixes.find(flag);
    if (it == affixes.suffixes.end()) continue;
    // Rules are tried on the entry's word, not on forms already made: "žena" with strip "a" and
    // add "y" keeps 3 letters and gives "ženy".
    for (const SuffixRule& rule : it->second)
      if (rule.applies(entry.word))
        forms.push_back(entry.word.substr(0, entry.word.size() - rule.strip.size()) + rule.add);
  }
  // The first form stays out of the sort to keep its place; unique drops only neighbours, so it
  // needs the sorted order.
  std::sort(forms.begin() + 1, forms.end());
  forms.erase(std::unique(forms.begin() + 1, forms.end()), forms.end());
  forms.erase(std::remove(forms.begin() + 1, forms.end(), entry.word), forms.end());
  return forms;
}

}  // namespace mluvix::dictgen
