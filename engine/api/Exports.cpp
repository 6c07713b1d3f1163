// SPDX-License-Identifier: GPL-3.0-or-later
// What libmluvix.so exports: the class factory, the type library and the _IID_APP resource.
// Everything else in the library is hidden.
#include <cstdint>

#include "engine/api/App.h"
#include "engine/api/TypeLibrary.h"

#define MLUVIX_EXPORT __attribute__((visibility("default")))

namespace au = platform::automation;

namespace {

bool supportedInterface(const au::Guid& iid) {
  return iid == au::kIID_IUnknown || iid == au::Dispatch::kIID || iid == mluvix::kIID__App ||
         iid == mluvix::kIID_IEngineTools;
}

}  // namespace

// The class factory: a new App as interface iid with one reference. The first App of the
// process starts the engine. Returns 0, or the runtime error code of the failure; never throws.
extern "C" MLUVIX_EXPORT std::int32_t AutomationGetClassObject(const au::Guid* clsid,
                                                               const au::Guid* iid,
                                                               void** object) noexcept {
  try {
    if (!object) return au::kErrorInvalidCall;
    *object = nullptr;
    if (!clsid || !iid) return au::kErrorInvalidCall;
    if (!(*clsid == mluvix::kCLSID_App)) return au::kErrorCannotCreateObject;
    // Checked before any App exists: releasing an App made in vain would shut the engine down.
    if (!supportedInterface(*iid)) return au::kErrorNoSuchMember;
    mluvix::App* app = nullptr;
    au::Status s = mluvix::App::Create(mluvix::EngineHost::processHost(), app);
    if (!s.ok() || !app) return s.ok() ? au::kErrorCannotCreateObject : s.code;
    // Hand over the creation reference as the requested interface.
    if (*iid == mluvix::kIID_IEngineTools)
      *object = static_cast<mluvix::IEngineTools*>(app);
    else
      *object = static_cast<mluvix::IApp*>(app);
    return 0;
  } catch (...) {
    return au::kErrorCannotCreateObject;
  }
}

// The type library as text (see TypeLibrary.h); valid for the life of the library.
extern "C" MLUVIX_EXPORT const char* MluvixTypeLibrary() noexcept {
  try {
    static const std::string description = mluvix::TypeLibraryDescription();
    return description.c_str();
  } catch (...) {
    return "";
  }
}

// Resource type _IID_APP, id 1: the byte count 16 (32-bit little-endian), then the 16 bytes of
// the _App IID {5F8F664D-8618-11D8-A0A9-0010DCE08DE7} in memory layout. The symbol is named
// after the resource type; the C++ name avoids an identifier reserved to the implementation.
extern "C" MLUVIX_EXPORT const std::uint8_t kResourceIidApp[20] __asm__("_IID_APP");
const std::uint8_t kResourceIidApp[20] = {0x10, 0x00, 0x00, 0x00, 0x4D, 0x66, 0x8F,
                                          0x5F, 0x18, 0x86, 0xD8, 0x11, 0xA0, 0xA9,
                                          0x00, 0x10, 0xDC, 0xE0, 0x8D, 0xE7};
