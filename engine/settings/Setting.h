// cSetting: the engine's settings file "vetra.ini" beside the engine library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mluvix {

class cSetting {
 public:
  // Stores both paths and reads the five values, each with its default.
  void Init(const std::string& sPathDefult, const std::string& sPathApp);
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
  // of that name, otherwise from sPathDefult; a missing file or key gives the default.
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
  const std::string& FileFor(std::u16string_view section) const;

  std::string sPathDefult_;
  std::string sPathApp_;
  std::int32_t InfoTextSize_ = 20;
  std::int32_t InfoTextFC_ = 16777215;
  std::int32_t InfoTextBC_ = 0;
  std::int32_t InfoActive_ = 0;
  std::u16string VoiceName_ = u"Male";
};

}  // namespace mluvix
