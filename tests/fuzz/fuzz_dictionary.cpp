// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary loader and its lookups: the input is a dict.def; each of its lines (and the
// whole input) is then also used as a word, so that keys meet tokens that contain them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frontend/Dictionary.h"
#include "platform/text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const mluvix::DictionaryTable table = mluvix::ParseDictionary(bytes);
  const std::u16string text = platform::text::decodeUserFile(bytes);
  (void)mluvix::ApplyDictionary(table, text);
  for (const std::u16string& line : platform::text::splitLines(text)) {
    (void)mluvix::ApplyDictionary(table, line);
  }
  return 0;
}
