// SPDX-License-Identifier: GPL-3.0-or-later
// What the module says for a CHAR or a KEY message: a character by its Czech name from the
// letter-name table the game uses too, a key by its Czech name, with the names of the keys
// held with it ("shift_a" is "šift a ").
#pragma once

#include <string>
#include <string_view>

namespace mluvix::speechd {

// One character (UTF-8); "space" is the space character, as the server may send it. A
// character the table does not name is spoken as itself.
std::u16string spokenCharacter(std::string_view utf8);

// A key name of the protocol: a single character or a symbolic name ("enter", "kp-5", "f12"),
// after any number of held keys each ending in "_" ("control_alt_delete"). An unknown name is
// spoken as written.
std::u16string spokenKey(std::string_view keyName);

// A text spelled out: the name of each character, one after another (spelling mode).
std::u16string spelledText(std::string_view utf8);

}  // namespace mluvix::speechd
