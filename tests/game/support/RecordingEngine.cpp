// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/game/support/RecordingEngine.h"

#include <atomic>

#include "platform/automation/Automation.h"

namespace hadanka::testing {

namespace automation = platform::automation;

// Plays the part of a speech engine without making a sound: it logs each text and answers from
// counters that a test can set. The factory at the end hands out an object, GetIDsOfNames turns a
// member's name into an id, and Invoke acts on that id. SayIt loads the countdown that later
// IsSpeaking calls use up. An object holds only its reference count; the rest is in one log shared
// by all objects, so it stays after an object is released and carries over until it is reset.
RecordingEngineLog& recordingEngineLog() {
  static RecordingEngineLog log;
  return log;
}

namespace {

constexpr automation::DispId kSayIt = 1, kIsSpeaking = 2;

// Folds only ASCII A to Z, which is enough for the two member names: "sayit" matches "SayIt".
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class RecordingApp final : public automation::Dispatch {
 public:
  RecordingApp() {
    ++recordingEngineLog().created;
    ++recordingEngineLog().alive;
  }
  ~RecordingApp() override { --recordingEngineLog().alive; }

  automation::Status QueryInterface(const automation::Guid& iid, void** object) override {
    if (iid == automation::kIID_IUnknown || iid == automation::Dispatch::kIID) {
      AddRef();
      *object = static_cast<automation::Dispatch*>(this);
      return automation::Status::success();
    }
    *object = nullptr;
    return automation::Status::error(automation::kErrorNoSuchMember, "no such interface");
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // Kept in a local because refs_ is gone once the object has deleted itself.
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  automation::Status GetTypeInfoCount(std::uint32_t& count) override {
    count = 0;
    return automation::Status::success();
  }
  automation::Status GetTypeInfo(std::string& description) override {
    description = "SayIt(text), IsSpeaking() -> Boolean";
    return automation::Status::success();
  }
  automation::Status GetIDsOfNames(std::u16string_view name, automation::DispId& id) override {
    if (SameName(name, u"SayIt"))
      id = kSayIt;
    else if (SameName(name, u"IsSpeaking"))
      id = kIsSpeaking;
    else
      return automation::Status::error(automation::kErrorNoSuchMember, "no such member");
    return automation::Status::success();
  }
  automation::Status Invoke(automation::DispId id, std::span<const automation::Variant> args,
                            automation::Variant& result) override {
    auto& log = recordingEngineLog();
    if (id == kSayIt) {
      if (args.size() != 1)
        return automation::Status::error(automation::kErrorWrongArgumentCount, "SayIt");
      std::u16string text;
      if (auto s = automation::toString(args[0], text); !s.ok()) return s;
      log.said.push_back(text);
      // Has to come before the counters are reloaded: what is left in them shows that the previous
      // text was not heard out.
      if (log.quietAnswers > 0 || log.speakingAnswers > 0) ++log.cutOff;
      // With both per-say values at 0, counters set by hand stay as they are.
      if (log.quietPerSay > 0 || log.speakingPerSay > 0) {
        log.quietAnswers = log.quietPerSay;
        log.speakingAnswers = log.speakingPerSay;
      }
      result = automation::Variant{};
      return automation::Status::success();
    }
    if (id == kIsSpeaking) {
      ++log.isSpeakingCalls;
      // Quiet answers go first: with quietPerSay 2 and speakingPerSay 1, the calls after a SayIt
      // get false, false, true, then false.
      if (log.quietAnswers > 0) {
        --log.quietAnswers;
        result = automation::VariantBool::of(false);
        return automation::Status::success();
      }
      const bool speaking = log.speakingAnswers > 0;
      if (speaking) --log.speakingAnswers;
      result = automation::VariantBool::of(speaking);
      return automation::Status::success();
    }
    return automation::Status::error(automation::kErrorNoSuchMember, "no such member");
  }

 private:
  std::atomic<std::uint32_t> refs_{1};
};

}  // namespace
}  // namespace hadanka::testing

extern "C" __attribute__((visibility("default"))) std::int32_t AutomationGetClassObject(
    const platform::automation::Guid*, const platform::automation::Guid* iid, void** object) {
  auto* app = new hadanka::testing::RecordingApp;
  const auto status = app->QueryInterface(*iid, object);
  // Gives up the reference the object was created with. After a successful QueryInterface the
  // count goes from 2 to 1 and the caller owns that one; after a failure it goes from 1 to 0 and
  // the object is deleted.
  app->Release();
  return status.ok() ? 0 : 1;
}
