// SPDX-License-Identifier: GPL-3.0-or-later
// The game's word-list reader: the input is the file. It must not fault, and it keeps to its
// limits: at most 501 entries, and no line break inside a question or a word.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/wordlist/WordList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const hadanka::WordListContents list = hadanka::ReadWordList(bytes);
  if (list.entries.size() > static_cast<std::size_t>(hadanka::kMaxListEntries)) __builtin_trap();
  for (const hadanka::WordListEntry& e : list.entries)
    if (e.question.contains(u'\n') || e.question.contains(u'\r') || e.word.contains(u'\n') ||
        e.word.contains(u'\r'))
      __builtin_trap();
  if (list.timeSetting) (void)hadanka::SettingSeconds(*list.timeSetting);
  (void)hadanka::SettingSeconds(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size)));
  return 0;
}
