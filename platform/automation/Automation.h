// SPDX-License-Identifier: GPL-3.0-or-later
// In-process automation: reference-counted objects, dual interfaces and calls by name.
//
// A dual interface is a C++ abstract class whose virtual functions stand in vtable slot order:
// the three slots of Unknown, the four of Dispatch, then the interface's own methods. A client
// that knows the interface calls through the vtable; any other client asks GetIDsOfNames for a
// DISPID (names compare case-insensitively) and calls Invoke with a small variant type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::automation {

// --- Identifiers -----------------------------------------------------------------------------

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional, any letter case.
  static std::optional<Guid> parse(std::string_view text);
  std::string toString() const;  // upper case, with braces
  // The 16 bytes in the platform's memory layout (data1..data3 little-endian).
  std::vector<std::uint8_t> bytes() const;
  friend bool operator==(const Guid&, const Guid&) = default;
};

// --- Status --------------------------------------------------------------------------------

// Runtime error codes that calls report.
inline constexpr std::int32_t kErrorOverflow = 6;
inline constexpr std::int32_t kErrorTypeMismatch = 13;
inline constexpr std::int32_t kErrorObjectRequired = 424;
inline constexpr std::int32_t kErrorCannotCreateObject = 429;
inline constexpr std::int32_t kErrorNoSuchMember = 438;
inline constexpr std::int32_t kErrorWrongArgumentCount = 450;
inline constexpr std::int32_t kErrorInvalidCall = 5;
inline constexpr std::int32_t kErrorOutOfMemory = 7;
inline constexpr std::int32_t kErrorFileNotFound = 53;
// An apartment-threaded object called from a thread other than the one that created it
// (the automation status 0x8001010E, as a signed 32-bit code).
inline constexpr std::int32_t kErrorWrongThread = static_cast<std::int32_t>(0x8001010Eu);

struct Status {
  std::int32_t code = 0;  // 0 = success, otherwise the runtime error code
  std::string message;    // UTF-8, empty on success

  static Status success() { return {}; }
  static Status error(std::int32_t code, std::string message) { return {code, std::move(message)}; }
  bool ok() const { return code == 0; }
};

// The status of a call refused because it came from the wrong thread.
inline Status wrongThread() {
  return Status::error(kErrorWrongThread,
                       "wrong thread: the object belongs to the thread that created it");
}

// --- Variant -------------------------------------------------------------------------------

// The automation Boolean: 16 bits, -1 true, 0 false.
struct VariantBool {
  std::int16_t value = 0;
  static VariantBool of(bool b) { return {static_cast<std::int16_t>(b ? -1 : 0)}; }
  bool isTrue() const { return value != 0; }
  friend bool operator==(const VariantBool&, const VariantBool&) = default;
};

using Variant =
    std::variant<std::monostate, VariantBool, std::int16_t, std::int32_t, std::u16string>;

// Coercions used by Invoke: numbers convert between widths (failing with overflow outside the
// range); a string converts to a number when the whole string (blanks around it aside) is a
// decimal number, fractions rounding half to even, and is a type mismatch otherwise ("", "12a");
// numbers convert to strings as decimal text, Booleans to "True"/"False". Empty converts to 0
// or "".
Status toInt32(const Variant& v, std::int32_t& out);
Status toString(const Variant& v, std::u16string& out);
Status toBool(const Variant& v, bool& out);
std::string describe(const Variant& v);  // for tools and traces: "-1", "\"text\"", "(empty)"

// --- Objects -------------------------------------------------------------------------------

class Unknown {
 public:
  virtual Status QueryInterface(const Guid& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~Unknown() = default;
};

// Owning reference: AddRef on copy, Release on destruction.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already holds (as a factory hands one out).
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { reset(); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

using DispId = std::int32_t;

// The four slots of IDispatch after those of Unknown.
class Dispatch : public Unknown {
 public:
  static const Guid kIID;
  virtual Status GetTypeInfoCount(std::uint32_t& count) = 0;
  // A readable description of the interface (its methods, DISPIDs and signatures).
  virtual Status GetTypeInfo(std::string& description) = 0;
  virtual Status GetIDsOfNames(std::u16string_view name, DispId& id) = 0;
  virtual Status Invoke(DispId id, std::span<const Variant> args, Variant& result) = 0;
};

inline const Guid kIID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline const Guid Dispatch::kIID{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Late binding: GetIDsOfNames then Invoke. result may be null when the caller ignores it.
Status callByName(Dispatch& object, std::u16string_view name, std::span<const Variant> args,
                  Variant* result = nullptr);

// --- Class factory exported by an automation server library ----------------------------------

// Every server library exports this C function. It hands out a new object of the class clsid
// with one reference, as interface iid, or returns a non-zero status code. It never throws.
using GetClassObjectFn = std::int32_t (*)(const Guid* clsid, const Guid* iid, void** object);
inline constexpr const char* kGetClassObjectSymbol = "AutomationGetClassObject";

}  // namespace platform::automation
