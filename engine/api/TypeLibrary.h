// SPDX-License-Identifier: GPL-3.0-or-later
// The type library of the engine: the methods of _App with their DISPIDs and signatures, used
// by GetIDsOfNames, Invoke and GetTypeInfo, and its readable description.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/api/AppInterface.h"

namespace mluvix {

enum class ParamKind { None, String, Int32 };
enum class ResultKind { None, Boolean, Int32 };

struct AppMethod {
  std::string_view name;
  automation::DispId id;
  ParamKind param;
  std::string_view paramName;  // empty when the method takes no argument
  ResultKind result;
};

// In vtable order.
inline constexpr std::array<AppMethod, 10> kAppMethods{{
    {"SayIt", dispid::SayIt, ParamKind::String, "mess", ResultKind::None},
    {"WaitAndSayIt", dispid::WaitAndSayIt, ParamKind::String, "mess", ResultKind::None},
    {"Reset", dispid::Reset, ParamKind::None, "", ResultKind::None},
    {"IsSpeaking", dispid::IsSpeaking, ParamKind::None, "", ResultKind::Boolean},
    {"GetPitch", dispid::GetPitch, ParamKind::None, "", ResultKind::Int32},
    {"SetPitch", dispid::SetPitch, ParamKind::Int32, "Pitch", ResultKind::None},
    {"GetTempo", dispid::GetTempo, ParamKind::None, "", ResultKind::Int32},
    {"SetTempo", dispid::SetTempo, ParamKind::Int32, "Tempo", ResultKind::None},
    {"GetVolume", dispid::GetVolume, ParamKind::None, "", ResultKind::Int32},
    {"SetVolume", dispid::SetVolume, ParamKind::Int32, "Volume", ResultKind::None},
}};

// Names compare without regard to ASCII letter case; null when there is no such method.
const AppMethod* FindAppMethod(std::u16string_view name);
const AppMethod* FindAppMethod(automation::DispId id);

// The whole type library as text, one item per line:
//   library ozvik 1.0
//     helpstring "Mluvix"
//     ...
//     method 0x60030006 SetPitch(in int32 Pitch)
std::string TypeLibraryDescription();

}  // namespace mluvix
