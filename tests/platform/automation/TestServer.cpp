// SPDX-License-Identifier: GPL-3.0-or-later
// A tiny automation server for the runtime's tests. Class Counter (ProgID chosen by the test's
// registry entry) has two methods: Add(n) adds n to its total and returns the total, Name()
// returns "counter". Any other CLSID is refused.
#include <atomic>
#include <string>

#include "platform/automation/Automation.h"

namespace {

namespace au = platform::automation;

// The registry test holds a copy of this value; the two must change together.
const au::Guid kCounterClsid{0x1D2C3B4A, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
// Raised by the constructor and lowered by the destructor, so it counts objects and not
// references. The registry test reads it to see when the last release destroys the counter.
std::atomic<int> liveObjects{0};

// These numbers have meaning only inside this server: GetIDsOfNames hands them out and Invoke
// receives them back.
constexpr au::DispId kAdd = 1;
constexpr au::DispId kName = 2;

bool sameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, by adding 32 (0x41 becomes 0x61). That is enough for the two member
    // names.
    auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// The private destructor means that the object can end only through Release, and so must be
// created with new.
class Counter final : public au::Dispatch {
 public:
  Counter() { ++liveObjects; }
  au::Status QueryInterface(const au::Guid& iid, void** object) override {
    if (iid == au::kIID_IUnknown || iid == au::Dispatch::kIID) {
      // The reference is added for the caller, who must release it. On refusal none is added and
      // the pointer is set to null.
      AddRef();
      *object = static_cast<au::Dispatch*>(this);
      return au::Status::success();
    }
    *object = nullptr;
    return au::Status::error(au::kErrorInvalidCall, "no such interface");
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The count is copied first because refs_ no longer exists once the object has deleted itself.
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  au::Status GetTypeInfoCount(std::uint32_t& count) override {
    count = 0;
    return au::Status::success();
  }
  au::Status GetTypeInfo(std::string& description) override {
    description = "Counter";
    return au::Status::success();
  }
  au::Status GetIDsOfNames(std::u16string_view name, au::DispId& id) override {
    if (sameNoCase(name, u"Add"))
      id = kAdd;
    else if (sameNoCase(name, u"Name"))
      id = kName;
    else
      return au::Status::error(au::kErrorNoSuchMember, "no such member");
    return au::Status::success();
  }
  au::Status Invoke(au::DispId id, std::span<const au::Variant> args,
                    au::Variant& result) override {
    if (id == kAdd) {
      if (args.size() != 1) return au::Status::error(au::kErrorWrongArgumentCount, "one argument");
      std::int32_t n = 0;
      // A value that cannot be converted returns before total_ is touched, so a failed Add leaves
      // the sum as it was.
      if (au::Status s = au::toInt32(args[0], n); !s.ok()) return s;
      total_ += n;
      result = total_;
      return au::Status::success();
    }
    if (id == kName) {
      result = std::u16string(u"counter");
      return au::Status::success();
    }
    return au::Status::error(au::kErrorNoSuchMember, "no such member");
  }

 private:
  ~Counter() override { --liveObjects; }
  // The count starts at one, which belongs to whoever created the object.
  std::uint32_t refs_ = 1;
  std::int32_t total_ = 0;
};

}  // namespace

// Returns 0 on success, 1 for a class it does not know and 2 for an interface the object lacks.
// The output is null in both failing cases.
extern "C" __attribute__((visibility("default"))) std::int32_t AutomationGetClassObject(
    const au::Guid* clsid, const au::Guid* iid, void** object) {
  *object = nullptr;
  if (!(*clsid == kCounterClsid)) return 1;
  auto* c = new Counter;
  au::Status s = c->QueryInterface(*iid, object);
  // Gives up the creator's reference. After a successful query the count goes from 2 to 1 and the
  // caller owns the object; after a failed one it goes from 1 to 0 and the object is destroyed
  // here.
  c->Release();
  return s.ok() ? 0 : 2;
}

// The plain C name lets the registry test find this function with dlsym.
extern "C" __attribute__((visibility("default"))) int TestServerLiveObjects() {
  return liveObjects;
}
