// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/api/TypeLibrary.h"

#include <cstdio>

namespace mluvix {

namespace {

// Shifts only A to Z, whatever the locale; an accented letter comes back unchanged and so must
// match exactly.
char16_t lowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(std::string_view ascii, std::u16string_view name) {
  // Equal lengths keep name[i] in range below and rule out prefixes: "Say" does not match "SayIt".
  if (ascii.size() != name.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (lowerAscii(static_cast<char16_t>(ascii[i])) != lowerAscii(name[i])) return false;
  return true;
}

// None gives an empty string, so the description tests for None before it writes a type.
std::string_view typeName(ParamKind k) {
  return k == ParamKind::String ? "string" : k == ParamKind::Int32 ? "int32" : "";
}

std::string_view typeName(ResultKind k) {
  return k == ResultKind::Boolean ? "Boolean" : k == ResultKind::Int32 ? "int32" : "";
}

std::string hex(automation::DispId id) {
  // "0x", eight digits and the terminator take 11 of the 16 chars.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(id));
  return buf;
}

}  // namespace

const AppMethod* FindAppMethod(std::u16string_view name) {
  // The result points into the constant table, so it stays valid for the whole run and the caller
  // must not free it.
  for (const AppMethod& m : kAppMethods)
    if (sameName(m.name, name)) return &m;
  return nullptr;
}

const AppMethod* FindAppMethod(automation::DispId id) {
  for (const AppMethod& m : kAppMethods)
    if (m.id == id) return &m;
  return nullptr;
}

std::string TypeLibraryDescription() {
  std::string d;
  d += "library ozvik 1.0\n";
  d += "  helpstring \"Mluvix\"\n";
  d += "  lcid 0x0409\n";
  d += "  libid " + kLIBID_ozvik.toString() + "\n";
  d += "coclass App\n";
  d += "  clsid " + kCLSID_App.toString() + "\n";
  d += std::string("  progid ") + kAppProgId + "\n";
  d += "  default interface _App\n";
  d += "interface _App\n";
  d += "  iid " + kIID__App.toString() + "\n";
  d += "  attributes dual hidden nonextensible oleautomation\n";
  d += "  base IDispatch\n";
  for (const AppMethod& m : kAppMethods) {
    d += "  method " + hex(m.id) + " " + std::string(m.name) + "(";
    // The parentheses stay even without an argument: GetTempo ends as "GetTempo() -> int32", SayIt
    // as "SayIt(in string mess)" with no arrow.
    if (m.param != ParamKind::None)
      d += "in " + std::string(typeName(m.param)) + " " + std::string(m.paramName);
    d += ")";
    if (m.result != ResultKind::None) d += " -> " + std::string(typeName(m.result));
    d += "\n";
  }
  return d;
}

}  // namespace mluvix
