// SPDX-License-Identifier: GPL-3.0-or-later
// The dual interface _App of the class App (ProgID "ozvik.app"), in vtable slot order after the
// seven slots of IDispatch. Clients that know it call through the vtable; others by name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/Automation.h"

namespace mluvix {

namespace automation = platform::automation;

// Type library ozvik 1.0, help string "Mluvix", locale 0x0409.
inline const automation::Guid kLIBID_ozvik{
    0x5F8F6632, 0x8618, 0x11D8, {0xA0, 0xA9, 0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7}};
inline const automation::Guid kCLSID_App{
    0x5F8F664E, 0x8618, 0x11D8, {0xA0, 0xA9, 0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7}};
inline const automation::Guid kIID__App{
    0x5F8F664D, 0x8618, 0x11D8, {0xA0, 0xA9, 0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7}};
inline constexpr const char* kAppProgId = "ozvik.app";

namespace dispid {
inline constexpr automation::DispId SayIt = 0x60030000;
inline constexpr automation::DispId WaitAndSayIt = 0x60030002;
inline constexpr automation::DispId Reset = 0x60030003;
inline constexpr automation::DispId IsSpeaking = 0x60030004;
inline constexpr automation::DispId GetPitch = 0x60030005;
inline constexpr automation::DispId SetPitch = 0x60030006;
inline constexpr automation::DispId GetTempo = 0x60030007;
inline constexpr automation::DispId SetTempo = 0x60030008;
inline constexpr automation::DispId GetVolume = 0x60030009;
inline constexpr automation::DispId SetVolume = 0x6003000A;
}  // namespace dispid

// _App (the type library's name; a leading underscore and capital is reserved in C++).
class IApp : public automation::Dispatch {
 public:
  virtual automation::Status SayIt(const std::u16string& mess) = 0;
  virtual automation::Status WaitAndSayIt(const std::u16string& mess) = 0;
  virtual automation::Status Reset() = 0;
  virtual automation::Status IsSpeaking(automation::VariantBool& result) = 0;
  virtual automation::Status GetPitch(std::int32_t& result) = 0;
  virtual automation::Status SetPitch(std::int32_t Pitch) = 0;
  virtual automation::Status GetTempo(std::int32_t& result) = 0;
  virtual automation::Status SetTempo(std::int32_t Tempo) = 0;
  virtual automation::Status GetVolume(std::int32_t& result) = 0;
  virtual automation::Status SetVolume(std::int32_t Volume) = 0;
};

}  // namespace mluvix
