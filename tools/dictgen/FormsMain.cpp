// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix-dictgen-forms: writes the table of longer forms for the game's spelling hints from
// hunspell-cs, and measures how much of hunspell-cs the hints can explain.
//
//   mluvix-dictgen-forms [--hunspell FILE.dic] [--affixes FILE.aff] [-o tvary.txt]
//   mluvix-dictgen-forms --coverage pravopis.txt tvary.txt [--hunspell FILE.dic]
//
// Without -o the table goes to standard output. The coverage counts the lower-case entries of
// the .dic: those with at least one spelling pitfall (PitfallCells), those of them where the
// hints explain at least one and where they stay silent on all, and the pitfalls by rule.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "game/play/SpellingHints.h"
#include "platform/text/Text.h"
#include "tools/dictgen/Affixes.h"
#include "tools/dictgen/Loanwords.h"
#include "tools/dictgen/LongerForms.h"
#include "tools/dictgen/Sources.h"

namespace {

using namespace mluvix::dictgen;
namespace spelling = hadanka::spelling;

std::u16string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return platform::text::fromUtf8(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// The kind of pitfall at a cell, by the letter that belongs there.
std::string kindOf(std::u16string_view w, std::size_t cell) {
  const char16_t c = w[cell];
  if (std::u16string_view(u"iíyý").find(c) != std::u16string_view::npos) return "i/y";
  if (c == u'ú' || c == u'ů') return "ú/ů";
  if (c == u'ě' || (c == u'j' && cell + 1 < w.size() && w[cell + 1] == u'e') ||
      (c == u'n' && cell > 0 && w[cell - 1] == u'm'))
    return "ě/je/mně";
  if (cell > 0 && w[cell - 1] == c) return "double letter";
  if (cell + 1 == w.size() || (c == u'c' && cell + 2 == w.size())) return "voicing at the end";
  return "voicing inside";
}

double percent(std::size_t part, std::size_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

int coverage(const std::string& rules, const std::string& forms, const std::string& hunspell) {
  spelling::SpellingData data;
  std::vector<std::string> errors;
  spelling::ReadRulesFile(readText(rules), data, &errors);
  spelling::ReadFormsFile(readText(forms), data);
  for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", rules.c_str(), e.c_str());
  std::size_t words = 0, withPitfall = 0, explained = 0, silent = 0, cells = 0, cellsExplained = 0;
  std::map<std::string, std::size_t> byRule;
  std::size_t softDtn = 0, softDtnLoan = 0;
  std::size_t voicing = 0, voicingShown = 0;  // voicing hints; with a longer form or a prefix
  std::map<std::string, std::pair<std::size_t, std::size_t>> byKind;  // pitfalls, explained
  for (const auto& entry : ReadDictionaryEntries(hunspell)) {
    if (!IsCzechWord(entry.word)) continue;
    ++words;
    const auto pitfalls = spelling::PitfallsOf(data, entry.word);
    if (pitfalls.empty()) continue;
    ++withPitfall;
    std::size_t here = 0;
    for (const auto& p : pitfalls) {
      ++cells;
      ++byKind[kindOf(entry.word, p.cell)].first;
      if (!p.hint) continue;
      ++byKind[kindOf(entry.word, p.cell)].second;
      if (p.hint->rule == spelling::Rule::Voicing) {
        ++voicing;
        const auto& t = p.hint->sentence;
        if (t.find(u"prodloužit, ") != std::u16string::npos ||
            t.find(u"tvar, ") != std::u16string::npos ||
            t.find(u"předpona") != std::u16string::npos)
          ++voicingShown;
      }
      // A soft di, ti, ni the engine's own loan parts read hard (diktát -> dyktát): a hint
      // that may be wrong.
      if (p.hint->rule == spelling::Rule::SoundOfDTN &&
          (entry.word[p.cell] == u'i' || entry.word[p.cell] == u'í')) {
        ++softDtn;
        const std::u16string hard = HardenLoanWord(entry.word);
        if (hard.size() == entry.word.size() && hard[p.cell] != entry.word[p.cell]) ++softDtnLoan;
      }
      ++here;
      ++byRule[std::string(spelling::RuleId(p.hint->rule))];
    }
    cellsExplained += here;
    if (here)
      ++explained;
    else
      ++silent;
  }
  std::printf("hunspell-cs: %zu lower-case words, %zu (%.1f %%) with at least one pitfall\n", words,
              withPitfall, percent(withPitfall, words));
  std::printf("explained: %zu words (%.1f %% of the words with a pitfall, %.1f %% of all)\n",
              explained, percent(explained, withPitfall), percent(explained, words));
  std::printf("silent on every pitfall: %zu words (%.1f %% of the words with a pitfall)\n", silent,
              percent(silent, withPitfall));
  std::printf("pitfalls: %zu, explained %zu (%.1f %%)\n", cells, cellsExplained,
              percent(cellsExplained, cells));
  std::printf("by pitfall (all, explained):\n");
  for (const auto& [kind, n] : byKind)
    std::printf("  %-20s %7zu %7zu (%.1f %%)\n", kind.c_str(), n.first, n.second,
                percent(n.second, n.first));
  std::printf("voicing hints: %zu, with a longer form or a prefix: %zu (%.1f %%)\n", voicing,
              voicingShown, percent(voicingShown, voicing));
  std::printf("soft di, ti, ni explained: %zu, of them read hard by the engine's loan parts: %zu\n",
              softDtn, softDtnLoan);
  std::printf("hints by rule:\n");
  for (const auto& [rule, n] : byRule) std::printf("  %-20s %7zu\n", rule.c_str(), n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string hunspell = "/usr/share/hunspell/cs_CZ.dic";
  std::string affixes = "/usr/share/hunspell/cs_CZ.aff";
  std::string output, rules, forms;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hunspell" && i + 1 < argc) {
      hunspell = argv[++i];
    } else if (a == "--affixes" && i + 1 < argc) {
      affixes = argv[++i];
    } else if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--coverage" && i + 2 < argc) {
      rules = argv[++i];
      forms = argv[++i];
    } else {
      std::fputs(
          "usage: mluvix-dictgen-forms [--hunspell FILE.dic] [--affixes FILE.aff] "
          "[-o tvary.txt | --coverage pravopis.txt tvary.txt]\n",
          stderr);
      return 2;
    }
  }
  try {
    if (!rules.empty()) return coverage(rules, forms, hunspell);
    const auto table = MakeLongerForms(ReadAffixFile(affixes), ReadDictionaryEntries(hunspell));
    const std::string text = FormatLongerForms(table);
    WriteGenerated(output, text);
    std::fprintf(stderr, "mluvix-dictgen-forms: %zu words with a longer form\n", table.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mluvix-dictgen-forms: %s\n", e.what());
    return 1;
  }
}
