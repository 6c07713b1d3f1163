// SPDX-License-Identifier: GPL-3.0-or-later
// The public speech object App (ProgID "ozvik.app"): _App through the vtable and by name, and
// IEngineTools for the engine's own tools. An App carries no state of its own; every App of a
// host acts on the host's one engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineHost.h"
#include "engine/api/EngineTools.h"

namespace mluvix {

class App final : public IApp, public IEngineTools {
 public:
  // A new App with one reference, or the failed start-up's status (then no App is made).
  static automation::Status Create(EngineHost& host, App*& out);

  // Unknown
  automation::Status QueryInterface(const automation::Guid& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // Dispatch
  automation::Status GetTypeInfoCount(std::uint32_t& count) override;
  automation::Status GetTypeInfo(std::string& description) override;
  automation::Status GetIDsOfNames(std::u16string_view name, automation::DispId& id) override;
  automation::Status Invoke(automation::DispId id, std::span<const automation::Variant> args,
                            automation::Variant& result) override;

  // _App
  automation::Status SayIt(const std::u16string& mess) override;
  automation::Status WaitAndSayIt(const std::u16string& mess) override;
  automation::Status Reset() override;
  automation::Status IsSpeaking(automation::VariantBool& result) override;
  automation::Status GetPitch(std::int32_t& result) override;
  automation::Status SetPitch(std::int32_t Pitch) override;
  automation::Status GetTempo(std::int32_t& result) override;
  automation::Status SetTempo(std::int32_t Tempo) override;
  automation::Status GetVolume(std::int32_t& result) override;
  automation::Status SetVolume(std::int32_t Volume) override;

  // IEngineTools
  void SetStageObserver(std::function<void(const StageReport&)> observer) override;
  automation::Status SelectVoice(const std::string& pathOrName) override;
  automation::Status LoadDictionary(const std::string& path) override;
  automation::Status SetLanguage(const std::string& language) override;
  automation::Status ExpandNumbers(const std::u16string& text, std::u16string& out) override;
  automation::Status WordUnits(const std::u16string& word, std::int32_t punctClass,
                               std::int16_t tempo, std::u16string& out) override;
  automation::Status RenderUnitString(const std::u16string& units,
                                      std::vector<std::int16_t>& out) override;
  automation::Status SetAudioDevice(const std::string& name, bool fast) override;
  std::string AudioDevice() override;
  automation::Status RunPass() override;
  bool IsIdle() override;
  std::string LastDeviceError() override;
  std::string VoiceProblem() override;
  std::string VoiceRefusal() override;
  std::uint32_t Underruns() override;

 private:
  explicit App(EngineHost& host);
  ~App() override;

  // Runs body on the running engine, catching every exception, and traces the call as
  // "Name(args) -> result". body sets result to what the call returns (empty for none).
  automation::Status run(
      std::string_view name, std::initializer_list<automation::Variant> args,
      const std::function<automation::Status(Engine&, automation::Variant&)>& body);
  void trace(std::string_view name, std::initializer_list<automation::Variant> args,
             const automation::Status& status, const automation::Variant& result);

  EngineHost& host_;
  std::atomic<std::uint32_t> refs_{1};
};

// Queue idle (nothing left to cut, synthesise or submit, or the queue stopped), Speaking false
// and no device buffer queued.
bool EngineIsIdle(const Engine& engine);

}  // namespace mluvix
