// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's settings file "vetra.ini".
//
// A user's file over the system's: each value is looked up by its key, so a user's file that
// holds only [Voice] Name still takes the [Info] values from the system's file. At shutdown the
// user's file is brought in line with the values (Setting.h): only what differs from the
// system's is kept there, so nothing the user did not choose pins a value the administrator may
// later change.
//
// Integers are read with their sign: "-1" reads as -1. A value is written with its absolute
// value, so a negative value comes back positive after one save; reading the sign rather than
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

constexpr std::size_t kKeyCount = std::size(kSettingKeys);

// Runs one read or write step; an error skips that step only.
template <typename Step>
void skipOnError(Step step) {
  try {
    step();
  } catch (...) {
  }
}

std::u16string signedText(std::int32_t value) {
  return platform::text::plainNumber(value);
}

// The value as the table's kind reads it from a file: an integer key as its number.
std::optional<std::u16string> valueIn(const profile::Document& file, const SettingKey& k) {
  if (k.kind == SettingKind::Integer) {
    const auto n = file.readInt(k.section, k.key);
    if (!n) return std::nullopt;
    return signedText(*n);
  }
  return file.readString(k.section, k.key);
}

// An integer key's value is always its number in decimal with its sign (signedText).
std::int32_t toInteger(const std::u16string& text) {
  return static_cast<std::int32_t>(std::strtoll(platform::text::toUtf8(text).c_str(), nullptr, 10));
}

// What SaveSetting writes for a value: an integer's absolute value, a text as it is.
std::u16string writtenText(const SettingKey& k, const std::u16string& value) {
  if (k.kind == SettingKind::Text) return value;
  return platform::text::plainNumber(std::llabs(static_cast<long long>(toInteger(value))));
}

profile::Document readOnce(const std::string& path, std::vector<std::string>& problems) {
  if (path.empty()) return {};
  profile::Document d = profile::Document::read(path);
  if (!d.problem().empty()) problems.push_back(d.problem());
  return d;
}

}  // namespace

std::filesystem::path SystemSettingsFolder(const std::filesystem::path& engineFolder) {
  if (engineFolder.empty()) return {};
  const std::filesystem::path prefix = ShippedDataFolder(engineFolder).parent_path().parent_path();
  if (prefix == "/usr") return "/etc/mluvix";
  return prefix / "etc" / "mluvix";
}

SettingsFiles SettingsFilesFor(const std::filesystem::path& engineFolder) {
  SettingsFiles files;
  if (auto user = UserConfigFolder(); !user.empty()) files.user = user / "vetra.ini";
  if (auto system = SystemSettingsFolder(engineFolder); !system.empty())
    files.system = system / "vetra.ini";
  return files;
}

std::string SystemSettingsTemplate() {
  std::string out =
      "; Mluvix: the system's settings, for every user of this computer.\r\n"
      ";\r\n"
      "; Each key is shown at its default, commented out. Remove the \";\" before a key and\r\n"
      "; change its value to change it for everyone. A user's own ~/.config/mluvix/vetra.ini\r\n"
      "; holds only what that user set otherwise, and wins for those keys alone.\r\n";
  std::u16string_view section;
  for (const SettingKey& k : kSettingKeys) {
    if (k.section != section) {
      section = k.section;
      out += "\r\n[" + platform::text::toUtf8(section) + "]\r\n";
    }
    out += "; " + std::string(k.note) + "\r\n";
    out +=
        ";" + platform::text::toUtf8(k.key) + "=" + platform::text::toUtf8(k.defaultValue) + "\r\n";
  }
  return out;
}

std::vector<cSetting::Value> cSetting::Defaults() {
  std::vector<Value> values;
  for (const SettingKey& k : kSettingKeys)
    values.push_back({std::u16string(k.defaultValue), std::u16string(k.defaultValue)});
  return values;
}

std::size_t cSetting::IndexOf(std::u16string_view section, std::u16string_view key) const {
  for (std::size_t i = 0; i < kKeyCount; ++i)
    if (kSettingKeys[i].section == section && kSettingKeys[i].key == key) return i;
  // A key missing from the table is a mistake in the code, found by the first test that asks.
  std::abort();
}

std::int32_t cSetting::Integer(std::u16string_view section, std::u16string_view key) const {
  return toInteger(values_[IndexOf(section, key)].text);
}

const std::u16string& cSetting::Text(std::u16string_view section, std::u16string_view key) const {
  return values_[IndexOf(section, key)].text;
}

void cSetting::SetInteger(std::u16string_view section, std::u16string_view key,
                          std::int32_t value) {
  values_[IndexOf(section, key)].text = signedText(value);
}

void cSetting::SetText(std::u16string_view section, std::u16string_view key, std::u16string value) {
  values_[IndexOf(section, key)].text = std::move(value);
}

void cSetting::Init(const std::string& sPathDefult, const std::string& sPathApp,
                    const std::string& sPathSystem) {
  sPathDefult_ = sPathDefult;
  sPathApp_ = sPathApp;
  sPathSystem_ = sPathSystem;
  values_ = Defaults();
  problems_.clear();
  const profile::Document user = readOnce(sPathDefult_, problems_);
  const profile::Document app = readOnce(sPathApp_, problems_);
  const profile::Document system = readOnce(sPathSystem_, problems_);
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    const SettingKey& k = kSettingKeys[i];
    Value& v = values_[i];
    // An error while reading one value leaves it at its default; the next is read.
    skipOnError([&] {
      if (auto s = valueIn(system, k)) v.system = *s;
      v.text = v.system;
      if (!app.readSection(k.section).empty()) {
        v.text = valueIn(app, k).value_or(std::u16string(k.defaultValue));
      } else if (auto u = valueIn(user, k)) {
        v.text = *u;
      }
    });
  }
}

void cSetting::SaveSetting(const std::function<void()>& beforeWriting) {
  const std::string& file = sPathDefult_;
  if (file.empty()) return;
  bool first = true;
  const auto prepare = [&] {
    if (first && beforeWriting) skipOnError(beforeWriting);
    first = false;
  };
  // The user's file as it is now (another program of the user's may have changed it since
  // Init), so that keys that already say the value are left alone.
  const profile::Document user = profile::Document::read(file);
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    const SettingKey& k = kSettingKeys[i];
    const Value& v = values_[i];
    skipOnError([&] {
      const auto present = valueIn(user, k);
      if (writtenText(k, v.text) == writtenText(k, v.system)) {
        if (present) profile::removeKey(file, k.section, k.key);
      } else if (!present || *present != v.text) {
        prepare();
        profile::writeString(file, k.section, k.key, writtenText(k, v.text));
      }
    });
  }
}

}  // namespace mluvix
