// SPDX-License-Identifier: GPL-3.0-or-later
// cSetting: the engine's settings file "vetra.ini", in two layers. The system's file
// (<prefix>/etc/mluvix/vetra.ini, /etc/mluvix/vetra.ini for the /usr prefix; build/etc/mluvix in
// the build tree) is the administrator's and is only read. A user's own file in
// UserConfigFolder() holds only what that user chose otherwise: it is read over the system's
// key by key, and at shutdown it gets only the values that differ from the system's. So a change
// an administrator makes reaches every user who has not chosen that key for themselves.
//
// Each file is read once, at Init. The keys are the lines of kSettingKeys (SettingKeys.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/SettingKeys.h"

namespace mluvix {

// The two layers of the settings: the user's file (read first, the only one written) over the
// system's. Either may be empty: no user folder at all, or an engine without a folder.
struct SettingsFiles {
  std::filesystem::path user;
  std::filesystem::path system;
};

// The system's settings folder for an engine library in engineFolder: <prefix>/etc/mluvix,
// /etc/mluvix for the prefix /usr (the prefix as ShippedDataFolder finds it).
std::filesystem::path SystemSettingsFolder(const std::filesystem::path& engineFolder);

// <UserConfigFolder()>/vetra.ini over <SystemSettingsFolder(engineFolder)>/vetra.ini.
SettingsFiles SettingsFilesFor(const std::filesystem::path& engineFolder);

// The system's file as installed: a commented header, then every key of kSettingKeys in its
// section, commented out at its default, each under its note. CR LF line ends.
std::string SystemSettingsTemplate();

class cSetting {
 public:
  // Stores the paths and reads every value, each with its default, reading each file once.
  // sPathDefult is the user's file; sPathSystem lies beneath it key by key and is never
  // written; sPathApp, when it has a non-empty section, supplies every key of that section.
  void Init(const std::string& sPathDefult, const std::string& sPathApp,
            const std::string& sPathSystem = "");
  // Brings the user's file sPathDefult in line with the values: a value that differs from the
  // system's is written (integers as their absolute value), a key whose value equals the
  // system's is removed, and a key that already says the value is left as it is. A file that
  // would only lose keys it does not have is not created. beforeWriting runs once, before the
  // first change to the file (the engine makes the user's folders there). Never fails.
  void SaveSetting(const std::function<void()>& beforeWriting = {});

  // Any key of kSettingKeys by section and key (matched as written in the table).
  std::int32_t Integer(std::u16string_view section, std::u16string_view key) const;
  const std::u16string& Text(std::u16string_view section, std::u16string_view key) const;
  void SetInteger(std::u16string_view section, std::u16string_view key, std::int32_t value);
  void SetText(std::u16string_view section, std::u16string_view key, std::u16string value);

  std::int32_t InfoTextSize() const { return Integer(u"Info", u"TextSize"); }
  void InfoTextSize(std::int32_t newValue) { SetInteger(u"Info", u"TextSize", newValue); }
  std::int32_t InfoTextFC() const { return Integer(u"Info", u"TextForegroundColor"); }
  void InfoTextFC(std::int32_t newValue) { SetInteger(u"Info", u"TextForegroundColor", newValue); }
  std::int32_t InfoTextBC() const { return Integer(u"Info", u"TextBackgroundColor"); }
  void InfoTextBC(std::int32_t newValue) { SetInteger(u"Info", u"TextBackgroundColor", newValue); }
  std::int32_t InfoActive() const { return Integer(u"Info", u"Active"); }
  void InfoActive(std::int32_t newValue) { SetInteger(u"Info", u"Active", newValue); }
  const std::u16string& VoiceName() const { return Text(u"Voice", u"Name"); }
  void VoiceName(std::u16string newValue) { SetText(u"Voice", u"Name", std::move(newValue)); }

  const std::string& PathDefault() const { return sPathDefult_; }
  // Why a settings file could not be read (a folder, a FIFO, too large), one English line each.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  // A key's value: an integer key holds its number in decimal, with its sign.
  struct Value {
    std::u16string text;
    std::u16string system;  // what the system's file (or the default) says
  };
  std::size_t IndexOf(std::u16string_view section, std::u16string_view key) const;

  std::string sPathDefult_;
  std::string sPathApp_;
  std::string sPathSystem_;
  std::vector<Value> values_ = Defaults();
  std::vector<std::string> problems_;

  static std::vector<Value> Defaults();
};

}  // namespace mluvix
