// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/SpokenKeys.h"

#include "platform/text/LetterNames.h"
#include "platform/text/Text.h"

namespace mluvix::speechd {

namespace text = platform::text;

namespace {

// The symbolic key names of the protocol, written so that the engine's Czech letter-to-sound
// rules say them as a Czech speaker names the key. Keys that are characters (space, tab,
// underscore, double quote, the arrows) take their names from the letter-name table instead.
struct KeyName {
  std::string_view key;
  std::u16string_view spoken;
};
constexpr KeyName kKeyNames[] = {
    {"alt", u"alt"},
    {"control", u"kontrol"},
    {"hyper", u"hajpr"},
    {"meta", u"meta"},
    {"shift", u"šift"},
    {"super", u"super"},
    {"backspace", u"bekspejs"},
    {"break", u"brejk"},
    {"delete", u"dylít"},
    {"end", u"end"},
    {"enter", u"entr"},
    {"return", u"entr"},
    {"escape", u"eskejp"},
    {"home", u"houm"},
    {"insert", u"insert"},
    {"kp-enter", u"numerický entr"},
    {"menu", u"menu"},
    {"next", u"pejdž daun"},
    {"prior", u"pejdž ap"},
    {"num-lock", u"num lok"},
    {"scroll-lock", u"skrol lok"},
    {"pause", u"pauza"},
    {"print", u"print skrín"},
    {"window", u"klávesa vindous"},
};

// Symbolic names that stand for a character of the letter-name table.
struct CharacterKey {
  std::string_view key;
  char16_t character;
};
constexpr CharacterKey kCharacterKeys[] = {
    {"space", u' '},      {"underscore", u'_'},   {"double-quote", u'"'},  {"tab", u'\t'},
    {"up", char16_t(24)}, {"down", char16_t(25)}, {"right", char16_t(26)}, {"left", char16_t(27)},
};

std::u16string nameOfCharacter(std::u16string_view ch) {
  if (ch.empty()) return {};
  if (auto name = text::letterNameOf(ch.front()); name && ch.size() == 1)
    return std::u16string(*name);
  return std::u16string(ch);
}

// The Windows-1250 arrows of the table are codes 24 to 27, the control characters the game
// names "šipka nahoru" and so on.
std::u16string nameOfCode(char16_t code) {
  if (code < 32) return std::u16string(text::letterName(static_cast<std::uint8_t>(code)));
  return nameOfCharacter(std::u16string_view(&code, 1));
}

std::u16string nameOfKey(std::string_view key) {
  for (const KeyName& k : kKeyNames)
    if (key == k.key) return std::u16string(k.spoken);
  for (const CharacterKey& k : kCharacterKeys)
    if (key == k.key) return nameOfCode(k.character);
  // Function keys: "f1" … "f24".
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' && key[1] >= '1' && key[1] <= '9') {
    const std::u16string digits = text::fromUtf8(key.substr(1));
    bool allDigits = true;
    for (char16_t c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits) return u"ef " + digits;
  }
  // The keypad: "kp-" and one character.
  if (key.starts_with("kp-") && key.size() > 3)
    return u"numerické " + nameOfCharacter(text::fromUtf8(key.substr(3)));
  return nameOfCharacter(text::fromUtf8(key));
}

}  // namespace

std::u16string spokenCharacter(std::string_view utf8) {
  if (utf8 == "space") return nameOfCode(u' ');
  return nameOfCharacter(text::fromUtf8(utf8));
}

std::u16string spelledText(std::string_view utf8) {
  std::u16string out;
  for (char16_t c : text::fromUtf8(utf8)) {
    if (c == u'\n' || c == u'\r') continue;
    if (!out.empty()) out += u' ';
    out += nameOfCode(c);
  }
  return out;
}

std::u16string spokenKey(std::string_view keyName) {
  std::u16string out;
  // Held keys first: every "_" that follows a name of at least one character separates a held
  // key from the rest, but a key name that is "_" itself (the last character) stays whole.
  while (keyName.size() > 1) {
    const std::size_t sep = keyName.find('_', 1);
    if (sep == std::string_view::npos || sep + 1 >= keyName.size()) break;
    out += nameOfKey(keyName.substr(0, sep));
    out += u' ';
    keyName.remove_prefix(sep + 1);
  }
  out += nameOfKey(keyName);
  return out;
}

}  // namespace mluvix::speechd
