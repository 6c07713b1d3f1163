// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Sources.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/files/OutputFile.h"
#include "platform/text/Text.h"

namespace mluvix::dictgen {

namespace {

// Turns outside word lists into lower-case UTF-16 words and puts the generated text where it
// belongs. Both readers load a file whole, decode it from UTF-8 and lower-case it before testing
// letters, so this set needs no capitals. A stem with any other character is dropped, while
// running text is split there. Read and write failures are thrown as std::runtime_error.
constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyzáčďéěíňóřšťúůýžäôľĺŕ";

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isLetter(char16_t c) {
  return kLetters.find(c) != std::u16string_view::npos;
}

}  // namespace

bool IsCzechWord(std::u16string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), isLetter);
}

std::vector<std::u16string> ReadHunspellStems(const std::filesystem::path& dicFile) {
  std::vector<std::u16string> stems;
  const auto lines = platform::text::splitLines(platform::text::fromUtf8(readBytes(dicFile)));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Without a slash find gives npos, and substr then keeps the whole line.
    std::u16string stem = platform::text::toLower(lines[i].substr(0, lines[i].find(u'/')));
    if (IsCzechWord(stem)) stems.push_back(std::move(stem));
  }
  // Lower-casing can make two entries equal, and unique removes only neighbours, so the sort must
  // come first.
  std::sort(stems.begin(), stems.end());
  stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
  return stems;
}

std::map<std::u16string, long> ReadFortuneWords(const std::filesystem::path& folder, bool slovak) {
  std::map<std::u16string, long> counts;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto& p = entry.path();
    if (entry.is_symlink() || !entry.is_regular_file() || p.has_extension()) continue;
    // A name ending in "-sk" is kept only when slovak is true, any other only when it is false.
    if (p.filename().string().ends_with("-sk") != slovak) continue;
    files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::u16string text = platform::text::toLower(platform::text::fromUtf8(readBytes(file)));
    std::u16string word;
    // The added space closes a word that ends the file; without it that word would not be counted.
    // "e-mail" counts as "e" and "mail".
    for (char16_t c : text + u' ') {
      if (isLetter(c)) {
        word += c;
      } else if (!word.empty()) {
        ++counts[word];
        word.clear();
      }
    }
  }
  return counts;
}

void WriteGenerated(const std::string& path, std::string_view text) {
  if (path.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  std::string error;
  if (!platform::files::writeWholeFile(path, text, &error)) throw std::runtime_error(error);
}

}  // namespace mluvix::dictgen
