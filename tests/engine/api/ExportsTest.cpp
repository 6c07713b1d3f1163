// SPDX-License-Identifier: GPL-3.0-or-later
// libmluvix.so as a client sees it: created by ProgID, called by name, and its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "platform/automation/Registry.h"

namespace {

namespace au = platform::automation;

// EXPECT_TRUE is used because the ASSERT macros return without a value and cannot be used in a
// function returning a pointer. A failed load therefore comes back as null, and the caller must
// check the handle before using it and close it when done.
void* engineLibrary() {
  void* h = ::dlopen(ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  EXPECT_TRUE(h) << ::dlerror();
  return h;
}

TEST(Exports, OnlyTheFactoryTypeLibraryAndResourceAreVisible) {
  void* h = engineLibrary();
  ASSERT_TRUE(h);
  ASSERT_TRUE(::dlsym(h, au::kGetClassObjectSymbol));

  // Twenty bytes are compared, the four listed here and then the identifier's own. Vector equality
  // also compares sizes, so bytes() must yield exactly 16.
  auto* resource = static_cast<const std::uint8_t*>(::dlsym(h, "_IID_APP"));
  ASSERT_TRUE(resource);
  std::vector<std::uint8_t> expected{16, 0, 0, 0};
  for (std::uint8_t b : mluvix::kIID__App.bytes()) expected.push_back(b);
  EXPECT_EQ(std::vector<std::uint8_t>(resource, resource + 20), expected);

  auto typeLibrary = reinterpret_cast<const char* (*)()>(::dlsym(h, "MluvixTypeLibrary"));
  ASSERT_TRUE(typeLibrary);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(std::string(typeLibrary()).rfind("library ozvik 1.0\n", 0), 0u);

  // The engine inside is not part of the interface.
  for (const char* hidden : {"_ZN6mluvix11StartEngineERNS_6EngineERKNSt10filesystem7__cxx114pathE",
                             "_ZN6mluvix10EngineHost11processHostEv"})
    EXPECT_EQ(::dlsym(h, hidden), nullptr) << hidden;
  ::dlclose(h);
}

TEST(Exports, FactoryRefusesOtherClassesAndInterfacesWithoutStartingTheEngine) {
  void* h = engineLibrary();
  ASSERT_TRUE(h);
  auto factory = reinterpret_cast<au::GetClassObjectFn>(::dlsym(h, au::kGetClassObjectSymbol));
  ASSERT_TRUE(factory);
  // The pointer starts out non-null, holding its own address, so the null check after the call
  // proves that a refusing factory cleared it. It is set again before the next call for the same
  // reason.
  void* object = &object;
  EXPECT_NE(factory(&mluvix::kIID__App, &au::Dispatch::kIID, &object), 0);
  EXPECT_EQ(object, nullptr);
  object = &object;
  // The class is right this time, so the refusal must come from the interface identifier.
  EXPECT_NE(factory(&mluvix::kCLSID_App, &mluvix::kLIBID_ozvik, &object), 0);
  EXPECT_EQ(object, nullptr);
  EXPECT_NE(factory(nullptr, &au::Dispatch::kIID, &object), 0);
  EXPECT_NE(factory(&mluvix::kCLSID_App, &au::Dispatch::kIID, nullptr), 0);
  ::dlclose(h);
}

// Releasing the object shuts the library's one engine down for the rest of this process.
TEST(Exports, CreatedByProgIdCalledByNameAndShutDownByRelease) {
  au::Ref<au::Dispatch> app;
  au::Status s = au::CreateObject("OZVIK.App", app);
  ASSERT_TRUE(s.ok()) << s.message;
  au::Variant result;
  ASSERT_TRUE(au::callByName(*app, u"GetVolume", {}, &result).ok());
  EXPECT_EQ(result, au::Variant(std::int32_t{10}));
  // The name is in lower case, yet the expected status is overflow, so the lookup must still find
  // the method.
  const au::Variant big[] = {std::int32_t{8192}};
  au::Status overflow = au::callByName(*app, u"setpitch", big, &result);
  EXPECT_EQ(overflow.code, au::kErrorOverflow);

  // The dual interface is the same object.
  void* raw = nullptr;
  ASSERT_TRUE(app->QueryInterface(mluvix::kIID__App, &raw).ok());
  auto dual = au::Ref<mluvix::IApp>::adopt(static_cast<mluvix::IApp*>(raw));
  // -25 set through the dual interface reads back by name as -10: the value is clamped, and both
  // interfaces share one state.
  ASSERT_TRUE(dual->SetTempo(-25).ok());
  ASSERT_TRUE(au::callByName(*app, u"GetTempo", {}, &result).ok());
  EXPECT_EQ(result, au::Variant(std::int32_t{-10}));

  au::Ref<au::Dispatch> second;
  ASSERT_TRUE(au::CreateObject("ozvik.app", second).ok());
  // Both references to the first object have to go before the engine shuts down. The second object
  // is still held, but it does not keep the engine running.
  dual.reset();
  app.reset();
  EXPECT_EQ(au::callByName(*second, u"GetTempo", {}, &result).code, au::kErrorObjectRequired);
  second.reset();

  // Once shut down, the engine does not start again while the library stays loaded.
  au::Ref<au::Dispatch> late;
  ASSERT_TRUE(au::CreateObject("ozvik.app", late).ok());
  EXPECT_EQ(au::callByName(*late, u"IsSpeaking", {}, &result).code, au::kErrorObjectRequired);
}

}  // namespace
