// SPDX-License-Identifier: GPL-3.0-or-later
// The class registry: plain files that map a ProgID (case-insensitive) to a CLSID and the path
// of the server library, and CreateObject, which loads that library with dlopen and asks its
// exported class factory for a new object.
//
// Registry folders, searched in this order:
//   1. $XDG_DATA_HOME (default ~/.local/share), the user's own registrations;
//   2. the share/ folder of the running program's own prefix (<exe dir>/../share), so that a
//      build tree laid out as a prefix finds the engine it built;
//   3. each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share), system-wide.
// Inside each, an entry is the file automation/classes/<progid in lower case>.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"

namespace platform::automation {

struct ClassEntry {
  std::string progId;  // as registered
  Guid clsid;
  std::filesystem::path library;  // absolute path of the server library
};

// The registry folders in search order (existing or not).
std::vector<std::filesystem::path> registryFolders();

std::optional<ClassEntry> findClass(std::string_view progId);

// Writes the entry into <folder>/automation/classes/. systemWide picks the first folder of
// XDG_DATA_DIRS instead of XDG_DATA_HOME. Returns the file written.
Status registerClass(const ClassEntry& entry, bool systemWide,
                     std::filesystem::path* written = nullptr);
Status unregisterClass(std::string_view progId, bool systemWide);

// Creates an object by ProgID, as its Dispatch interface. Fails with kErrorCannotCreateObject
// and a message that names what went wrong: unknown ProgID, library missing or not loadable,
// no factory symbol, factory refused.
Status CreateObject(std::string_view progId, Ref<Dispatch>& object);

}  // namespace platform::automation
