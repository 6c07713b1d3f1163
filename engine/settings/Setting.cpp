// The engine's settings file "vetra.ini".
//
// A user's file over the system's: each value is looked up by its key, so a user's file that
// holds only [Voice] Name still takes the four [Info] values from the system's file. Once the
// engine has shut down, the user's file holds all five keys (SaveSetting writes them all).
//
// Integers are read with their sign: "-1" reads as -1. The file is written with the absolute
// value, so a negative value comes back positive after one run; reading the sign rather than
// 0 keeps a non-zero flag such as Active=-1 (true in the automation sense) non-zero across
// that rewrite.
#include "engine/settings/Setting.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/startup/DataFolders.h"
#include "platform/profile/Profile.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace profile = platform::profile;

namespace {

constexpr std::u16string_view kInfo = u"Info";
constexpr std::u16string_view kVoice = u"Voice";

// Runs one read or write step; an error skips that step only.
template <typename Step>
void skipOnError(Step step) {
  try {
    step();
  } catch (...) {
  }
}

std::u16string absoluteText(std::int32_t value) {
  return platform::text::plainNumber(std::llabs(static_cast<long long>(value)));
}

bool hasKey(const std::filesystem::path& file, std::u16string_view section,
            std::u16string_view key) {
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  return profile::readString(file, section, key).has_value();
}

}  // namespace

SettingsFiles SettingsFilesFor(const std::filesystem::path& engineFolder) {
  SettingsFiles files;
  if (auto user = UserConfigFolder(); !user.empty()) files.user = user / "vetra.ini";
  if (!engineFolder.empty()) files.system = engineFolder / "vetra.ini";
  return files;
}

std::optional<std::u16string> ReadLayeredString(const SettingsFiles& files,
                                                std::u16string_view section,
                                                std::u16string_view key) {
  for (const auto* file : {&files.user, &files.system})
    if (hasKey(*file, section, key)) return profile::readString(*file, section, key);
  return std::nullopt;
}

bool cSetting::FilePresent(const std::string& file) {
  if (file.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

bool cSetting::SectionPresent(const std::string& file, std::u16string_view section) {
  return !profile::readSection(file, section).empty();
}

std::int32_t cSetting::ReadIntFrom(const std::string& file, std::u16string_view section,
                                   std::u16string_view key, std::int32_t defaultValue) {
  if (!FilePresent(file)) return defaultValue;
  return profile::readInt(file, section, key).value_or(defaultValue);
}

std::u16string cSetting::ReadStringFrom(const std::string& file, std::u16string_view section,
                                        std::u16string_view key, std::u16string_view defaultValue) {
  if (!FilePresent(file)) return std::u16string(defaultValue);
  return profile::readString(file, section, key).value_or(std::u16string(defaultValue));
}

const std::string& cSetting::FileFor(std::u16string_view section, std::u16string_view key) const {
  if (FilePresent(sPathApp_) && SectionPresent(sPathApp_, section)) return sPathApp_;
  if (!sPathSystem_.empty() && !hasKey(sPathDefult_, section, key)) return sPathSystem_;
  return sPathDefult_;
}

std::u16string cSetting::ReadStringWithOverride(std::u16string_view section,
                                                std::u16string_view key,
                                                std::u16string_view defaultValue) const {
  return ReadStringFrom(FileFor(section, key), section, key, defaultValue);
}

std::int32_t cSetting::ReadIntWithOverride(std::u16string_view section, std::u16string_view key,
                                           std::int32_t defaultValue) const {
  return ReadIntFrom(FileFor(section, key), section, key, defaultValue);
}

void cSetting::Init(const std::string& sPathDefult, const std::string& sPathApp,
                    const std::string& sPathSystem) {
  sPathDefult_ = sPathDefult;
  sPathApp_ = sPathApp;
  sPathSystem_ = sPathSystem;
  skipOnError([&] { InfoTextSize_ = ReadIntWithOverride(kInfo, u"TextSize", 20); });
  skipOnError([&] { InfoTextFC_ = ReadIntWithOverride(kInfo, u"TextForegroundColor", 16777215); });
  skipOnError([&] { InfoTextBC_ = ReadIntWithOverride(kInfo, u"TextBackgroundColor", 0); });
  skipOnError([&] { InfoActive_ = ReadIntWithOverride(kInfo, u"Active", 0); });
  skipOnError([&] { VoiceName_ = ReadStringWithOverride(kVoice, u"Name", u"Male"); });
}

void cSetting::SaveSetting() {
  const std::string& file = sPathDefult_;
  if (file.empty()) return;
  skipOnError([&] { profile::writeString(file, kInfo, u"TextSize", absoluteText(InfoTextSize_)); });
  skipOnError([&] {
    profile::writeString(file, kInfo, u"TextForegroundColor", absoluteText(InfoTextFC_));
  });
  skipOnError([&] {
    profile::writeString(file, kInfo, u"TextBackgroundColor", absoluteText(InfoTextBC_));
  });
  skipOnError([&] { profile::writeString(file, kInfo, u"Active", absoluteText(InfoActive_)); });
  skipOnError([&] { profile::writeString(file, kVoice, u"Name", VoiceName_); });
}

}  // namespace mluvix
