// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix-dictgen: writes the shipped pronunciation dictionary from hunspell-cs stems and the
// words of fortunes-cs; with --slovak, the Slovak layer from hunspell-sk stems and the Slovak
// fortunes (klasik-sk).
//
//   mluvix-dictgen [--slovak] [--hunspell FILE.dic] [--fortunes FOLDER] [-o dict.def]
//
// Without -o the dictionary goes to standard output; a summary goes to standard error. The
// output depends on the inputs only: the same lists always give the same file.
#include <cstdio>
#include <exception>
#include <string>

#include "mluvix/Version.h"
#include "tools/dictgen/Generator.h"
#include "tools/dictgen/Slovak.h"
#include "tools/dictgen/Sources.h"

int main(int argc, char** argv) {
  std::string hunspell;
  std::string fortunes = "/usr/share/games/fortunes/cs";
  std::string output;
  bool slovak = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--slovak") {
      slovak = true;
    } else if (a == "--hunspell" && i + 1 < argc) {
      hunspell = argv[++i];
    } else if (a == "--fortunes" && i + 1 < argc) {
      fortunes = argv[++i];
    } else if (a == "--version") {
      std::puts("mluvix-dictgen " MLUVIX_VERSION);
      return 0;
    } else if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else {
      std::fputs(
          "usage: mluvix-dictgen [--slovak] [--hunspell FILE.dic] [--fortunes FOLDER] "
          "[-o dict.def]\n",
          stderr);
      return 2;
    }
  }
  try {
    using namespace mluvix::dictgen;
    if (hunspell.empty())
      hunspell = slovak ? "/usr/share/hunspell/sk_SK.dic" : "/usr/share/hunspell/cs_CZ.dic";
    GeneratorInput input;
    input.stems = ReadHunspellStems(hunspell);
    input.running = ReadFortuneWords(fortunes, slovak);
    if (slovak) MakeSlovak(input);
    GeneratorReport report;
    const std::string text = FormatDictionary(
        GenerateDictionary(input, slovak ? SlovakLimits() : GeneratorLimits{}, &report));
    WriteGenerated(output, text);
    std::fprintf(stderr,
                 "mluvix-dictgen: %zu words, %zu read wrong by the rules, %zu still wrong; "
                 "%zu whole words, %zu voicing patterns\n",
                 report.words, report.wrongByRules, report.wrongWithLines, report.wholeWords,
                 report.patterns);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mluvix-dictgen: %s\n", e.what());
    return 1;
  }
}
