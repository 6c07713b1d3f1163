// SPDX-License-Identifier: GPL-3.0-or-later
// The word lists the dictionary is made from: the stems of a hunspell dictionary (hunspell-cs:
// /usr/share/hunspell/cs_CZ.dic) and the words of running Czech text with their counts
// (fortunes-cs: /usr/share/games/fortunes/cs).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mluvix::dictgen {

// Every stem of a .dic file (first line is the count; "/flags" cut off), lower-cased, of
// Czech and Slovak letters only, sorted and without repeats. Throws when the file cannot be read.
std::vector<std::u16string> ReadHunspellStems(const std::filesystem::path& dicFile);

// Every word of the fortune files in the folder (the text files; index files *.dat, links
// and Slovak files *-sk left out, or with slovak only those), lower-cased, with how often it
// occurs.
std::map<std::u16string, long> ReadFortuneWords(const std::filesystem::path& folder,
                                                bool slovak = false);

// True for a word made only of the letters of Czech and Slovak, at least one.
bool IsCzechWord(std::u16string_view word);

// A generated file: to standard output when path is empty, else written whole through the
// project's output writer (an old file stays as it was until the new one is complete). Throws,
// with the reason, when it cannot be written.
void WriteGenerated(const std::string& path, std::string_view text);

}  // namespace mluvix::dictgen
