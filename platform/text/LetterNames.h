// SPDX-License-Identifier: GPL-3.0-or-later
// The Czech names of single characters ("bé", "cé", "dvojvé"), one per Windows-1250 code, so
// that a lone letter is spoken by its name rather than guessed at by the engine. The game says
// a typed or revealed letter by this table, and the desktop speech module says a character or
// a key by it: one table for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::text {

// The name of the character with this Windows-1250 code, exactly as spoken (a capital letter's
// name mostly ends in a space).
std::u16string_view letterName(std::uint8_t cp1250Code);

// The name of a UTF-16 code unit, or nullopt when Windows-1250 cannot hold it.
std::optional<std::u16string_view> letterNameOf(char16_t c);

}  // namespace platform::text
