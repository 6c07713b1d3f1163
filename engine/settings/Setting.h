// cSetting: the engine's settings file "vetra.ini". The system's file lies beside the engine
// library and is only read; a user's own file in UserConfigFolder() is read over it and is the
// one written back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mluvix {

// The two layers of the settings: the user's file (read first, the only one written) over the
// system's. Either may be empty: no user folder at all, or an engine without a folder.
struct SettingsFiles {
  std::filesystem::path user;
  std::filesystem::path system;
};

// <UserConfigFolder()>/vetra.ini over <engineFolder>/vetra.ini.
SettingsFiles SettingsFilesFor(const std::filesystem::path& engineFolder);

// A value that is not one of cSetting's own ([Audio] Device): the user's file when it has the
// key, otherwise the system's; nullopt when neither has it.
std::optional<std::u16string> ReadLayeredString(const SettingsFiles& files,
                                                std::u16string_view section,
                                                std::u16string_view key);

class cSetting {
 public:
  // Stores the paths and reads the five values, each with its default. sPathSystem is read
  // beneath sPathDefult: a key the main file lacks comes from it; it is never written.
  void Init(const std::string& sPathDefult, const std::string& sPathApp,
            const std::string& sPathSystem = "");
  // Writes the five values to sPathDefult in the normalised form. Never fails.
  void SaveSetting();

  std::int32_t InfoTextSize() const { return InfoTextSize_; }
  void InfoTextSize(std::int32_t newValue) { InfoTextSize_ = newValue; }
  std::int32_t InfoTextFC() const { return InfoTextFC_; }
  void InfoTextFC(std::int32_t newValue) { InfoTextFC_ = newValue; }
  std::int32_t InfoTextBC() const { return InfoTextBC_; }
  void InfoTextBC(std::int32_t newValue) { InfoTextBC_ = newValue; }
  std::int32_t InfoActive() const { return InfoActive_; }
  void InfoActive(std::int32_t newValue) { InfoActive_ = newValue; }
  const std::u16string& VoiceName() const { return VoiceName_; }
  void VoiceName(std::u16string newValue) { VoiceName_ = std::move(newValue); }

  const std::string& PathDefault() const { return sPathDefult_; }

 private:
  // Reading one value: from sPathApp when that file is present and has a non-empty section
  // of that name, otherwise from sPathDefult, or from sPathSystem where sPathDefult lacks the
  // key; a missing file or key gives the default.
  std::u16string ReadStringWithOverride(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view defaultValue) const;
  std::int32_t ReadIntWithOverride(std::u16string_view section, std::u16string_view key,
                                   std::int32_t defaultValue) const;
  static std::int32_t ReadIntFrom(const std::string& file, std::u16string_view section,
                                  std::u16string_view key, std::int32_t defaultValue);
  static std::u16string ReadStringFrom(const std::string& file, std::u16string_view section,
                                       std::u16string_view key, std::u16string_view defaultValue);
  static bool SectionPresent(const std::string& file, std::u16string_view section);
  static bool FilePresent(const std::string& file);
  const std::string& FileFor(std::u16string_view section, std::u16string_view key) const;

  std::string sPathDefult_;
  std::string sPathApp_;
  std::string sPathSystem_;
  std::int32_t InfoTextSize_ = 20;
  std::int32_t InfoTextFC_ = 16777215;
  std::int32_t InfoTextBC_ = 0;
  std::int32_t InfoActive_ = 0;
  std::u16string VoiceName_ = u"Male";
};

}  // namespace mluvix
