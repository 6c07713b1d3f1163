// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/speech/CharName.h"

#include <array>

#include "platform/text/LetterNames.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// The names sit in one function-local table, which BuildCharacterNames fills and CharName reads by
// the character's Windows-1250 code.
std::array<QString, 256>& table() {
  static std::array<QString, 256> t;
  return t;
}

}  // namespace

void BuildCharacterNames() {
  auto& t = table();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::u16string_view name = platform::text::letterName(static_cast<std::uint8_t>(i));
    t[i] = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
  }
}

QString CharName(const QString& text) {
  if (text.isEmpty()) return QString();
  // Entry 0 doubles as the mark of a filled table: were its name empty, each call would build the
  // table again.
  if (table()[0].isEmpty()) BuildCharacterNames();
  const auto code = platform::text::cp1250Code(text.at(0).unicode());
  return table()[code ? *code : static_cast<std::uint8_t>('?')];
}

}  // namespace hadanka
