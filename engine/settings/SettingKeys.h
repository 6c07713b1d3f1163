// SPDX-License-Identifier: GPL-3.0-or-later
// Every key of vetra.ini, one line each: adding a key is adding its line here. The order is
// the order of the keys in the system's file (/etc/mluvix/vetra.ini, made from this table with
// each key commented out at its default) and in which they are read and written.
#pragma once

#include <string_view>

namespace mluvix {

enum class SettingKind {
  Integer,  // the value's leading decimal digits, as GetPrivateProfileInt reads them
  Text,     // the value as it stands, surrounding quotes removed
};

struct SettingKey {
  std::u16string_view section;
  std::u16string_view key;
  SettingKind kind;
  std::u16string_view defaultValue;  // as it is written in the file
  std::string_view note;             // the comment above the key in the system's file
};

// clang-format off
inline constexpr SettingKey kSettingKeys[] = {
    {u"Info",  u"TextSize",            SettingKind::Integer, u"20",       "Kept for automation clients; the engine does not use it."},
    {u"Info",  u"TextForegroundColor", SettingKind::Integer, u"16777215", "Kept for automation clients (a colour, 0xBBGGRR)."},
    {u"Info",  u"TextBackgroundColor", SettingKind::Integer, u"0",        "Kept for automation clients (a colour, 0xBBGGRR)."},
    {u"Info",  u"Active",              SettingKind::Integer, u"0",        "Kept for automation clients."},
    {u"Voice", u"Name",                SettingKind::Text,    u"Male",     "The voice the engine loads (Male, Female, or another voice in share/mluvix)."},
    {u"Voice", u"Flow",                SettingKind::Text,    u"0",        "1: the words of a phrase flow into each other; 0: each word apart, as automation clients expect."},
    {u"Audio", u"Device",              SettingKind::Text,    u"default",  "An ALSA PCM name, null (silent) or wav:PATH (into a WAV file)."},
};
// clang-format on

}  // namespace mluvix
