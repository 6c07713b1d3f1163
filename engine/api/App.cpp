// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/api/App.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "engine/api/TypeLibrary.h"
#include "engine/audio/AudioOutput.h"
#include "engine/frontend/Dictionary.h"
#include "engine/frontend/LanguageLayer.h"
#include "engine/frontend/Numbers.h"
#include "engine/frontend/WordUnits.h"
#include "engine/queue/LipsVoice.h"
#include "engine/queue/Pipeline.h"
#include "engine/startup/DataFolders.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace au = platform::automation;
using au::Status;
using au::Variant;

namespace {

// The pitch and volume setters return this themselves for a value that does not fit 16 bits, and
// run() returns it for a std::overflow_error, so both routes report the same code and text.
Status overflow() {
  return Status::error(au::kErrorOverflow, "Overflow");
}

// What a call on an App reports once the engine is gone (shut down by the release of this or
// another App): the engine has no voice object left to forward to.
Status shutDown() {
  return Status::error(au::kErrorObjectRequired, "the speech engine has been shut down");
}

// Reported by run() when voiceOf() finds the engine running but without a voice. shutDown() covers
// the other case, where the engine itself is not running.
Status noVoice() {
  return Status::error(au::kErrorObjectRequired, "the speech engine has no voice object");
}

// Deliberately not a std::exception: run() catches it by its own type and answers with noVoice(),
// and the general handler for library exceptions cannot pick it up.
struct NoVoiceObject {};

// Throws when there is no voice, so call it only inside a body passed to run(), which turns the
// throw into a status.
LipsVoice& voiceOf(Engine& engine) {
  // Running implies a voice object; the check keeps a broken start-up from crashing a client.
  if (!engine.GlobalVoice) throw NoVoiceObject{};
  return *engine.GlobalVoice;
}

}  // namespace

bool EngineIsIdle(const Engine& engine) {
  // A raised StopFlag makes the queue count as idle even with text left in it. Without the flag,
  // text, current word and pending samples must all be used up. The samples need isEmptySequence()
  // because an empty sequence still holds one element, so the vector's own empty() would say
  // false.
  const QueueState& q = engine.queue;
  bool queueIdle = q.StopFlag || (q.QueueText.empty() && q.QueueWord.empty() &&
                                  isEmptySequence(q.PendingSamples));
  // A stopped queue alone is not enough: Speaking must have dropped and the device must hold no
  // buffer, otherwise sound may still be coming out.
  return queueIdle && !q.Speaking && !AnyBufferQueued(engine);
}

// --- Life ----------------------------------------------------------------------------------

Status App::Create(EngineHost& host, App*& out) {
  // Cleared first, so that on every failure the caller sees null and not a stale pointer.
  out = nullptr;
  try {
    // The host goes first, because an App that existed after a failed start would call
    // appDestroyed() from its destructor. Success does not prove that the engine runs: once a
    // start has been attempted, later creations on the engine's thread succeed without another
    // one, and calls on an App made after a shutdown answer with shutDown().
    Status s = host.appCreated();
    if (!s.ok()) return s;
    out = new App(host);
    return Status::success();
  } catch (const std::bad_alloc&) {
    return Status::error(au::kErrorOutOfMemory, "Out of memory");
  } catch (...) {
    return Status::error(au::kErrorCannotCreateObject, "the speech object could not be created");
  }
}

App::App(EngineHost& host) : host_(host) {}

// Destroying any App shuts the engine down, even while other Apps of the same host are still held;
// their calls then report shutDown(). The trace line is written before the shutdown, and its
// exceptions are swallowed because one leaving a destructor would end the process.
App::~App() {
  try {
    if (host_.engine().trace.enabled()) host_.engine().trace.event("call", "Release() -> shutdown");
  } catch (...) {
  }
  host_.appDestroyed();
}

// App has two interface bases at different addresses, so each branch casts to the exact base
// before the pointer becomes void*; the caller must read it back as the interface it asked for.
// The _App, IDispatch and IUnknown ids all give the same pointer.
Status App::QueryInterface(const au::Guid& iid, void** object) {
  if (!object) return Status::error(au::kErrorInvalidCall, "no place for the interface");
  if (iid == kIID__App || iid == au::Dispatch::kIID || iid == au::kIID_IUnknown) {
    *object = static_cast<IApp*>(this);
  } else if (iid == kIID_IEngineTools) {
    *object = static_cast<IEngineTools*>(this);
  } else {
    *object = nullptr;
    return Status::error(au::kErrorNoSuchMember, "App has no interface " + iid.toString());
  }
  // The pointer handed out is a reference of its own, which the caller must give back with
  // Release(). The failing paths return before this and add none.
  AddRef();
  return Status::success();
}

std::uint32_t App::AddRef() {
  return ++refs_;
}

std::uint32_t App::Release() {
  // The atomic decrement lets exactly one caller see zero, so the deletion is requested once. The
  // count is kept in a local because on the engine's thread the object is deleted before the
  // return statement, and refs_ may not be read after that.
  std::uint32_t left = --refs_;
  if (left == 0) {
    // The last release shuts the engine down, which only its own thread may do: at once there,
    // else handed over to it.
    host_.onEngineThreadLater([this] { delete this; });
  }
  return left;
}

// --- Calls ---------------------------------------------------------------------------------

void App::trace(std::string_view name, std::initializer_list<Variant> args, const Status& status,
                const Variant& result) {
  // Builds one line such as "Reset() -> ok". An error status wins over the result, and an empty
  // result is written as "ok".
  Trace& t = host_.engine().trace;
  if (!t.enabled()) return;
  try {
    std::string line(name);
    line += "(";
    bool first = true;
    for (const Variant& a : args) {
      if (!first) line += ", ";
      line += au::describe(a);
      first = false;
    }
    line += ") -> ";
    if (!status.ok())
      line += "error " + std::to_string(status.code) + ": " + status.message;
    else if (std::holds_alternative<std::monostate>(result))
      line += "ok";
    else
      line += au::describe(result);
    // By now the call has already taken effect, so a failure to build or write its line is dropped
    // and does not change the status the client gets.
    t.event("call", line);
  } catch (...) {
  }
}

// The shared path of nearly all calls that act on the engine: check the thread, check that the
// engine runs, run the body, turn exceptions into a status, trace. The body is finished before
// run() returns, which is why the callers' lambdas may capture their arguments and out parameters
// by reference.
Status App::run(std::string_view name, std::initializer_list<Variant> args,
                const std::function<Status(Engine&, Variant&)>& body) {
  // From another thread nothing is touched, not even the trace: the engine has no locks.
  if (!host_.onEngineThread()) return au::wrongThread();
  Variant result;
  Status status;
  try {
    // The body is skipped when the engine is not running, so out parameters keep their old values.
    // The handlers below go from specific to general: bad_alloc and overflow_error are
    // std::exceptions too and would lose their own codes if that handler stood first.
    status = host_.running() ? body(host_.engine(), result) : shutDown();
  } catch (const NoVoiceObject&) {
    status = noVoice();
  } catch (const std::bad_alloc&) {
    status = Status::error(au::kErrorOutOfMemory, "Out of memory");
  } catch (const std::overflow_error&) {
    status = overflow();
  } catch (const std::exception& e) {
    status =
        Status::error(au::kErrorInvalidCall, std::string("Invalid procedure call: ") + e.what());
  } catch (...) {
    status = Status::error(au::kErrorInvalidCall, "Invalid procedure call");
  }
  // Placed after the handlers so that refused and failed calls appear in the trace as well.
  trace(name, args, status, result);
  return status;
}

Status App::SayIt(const std::u16string& mess) {
  return run("SayIt", {mess}, [&](Engine& e, Variant&) {
    voiceOf(e).Say(mess);
    return Status::success();
  });
}

Status App::WaitAndSayIt(const std::u16string& mess) {
  return run("WaitAndSayIt", {mess}, [&](Engine& e, Variant&) {
    voiceOf(e).SayLater(mess);
    return Status::success();
  });
}

Status App::Reset() {
  return run("Reset", {}, [&](Engine& e, Variant&) {
    voiceOf(e).Reset();
    return Status::success();
  });
}

Status App::IsSpeaking(au::VariantBool& result) {
  return run("IsSpeaking", {}, [&](Engine& e, Variant& r) {
    // The answer is stored twice: result goes to the caller, r only to the trace line.
    result = au::VariantBool::of(voiceOf(e).IsSpeaking());
    r = result;
    return Status::success();
  });
}

Status App::GetPitch(std::int32_t& result) {
  return run("GetPitch", {}, [&](Engine& e, Variant& r) {
    // Pitch holds four times the value set; every stored multiple of 4 divides exactly, and
    // any other value rounds halves to even.
    result = static_cast<std::int32_t>(std::nearbyint(e.queue.Pitch / 4.0));
    r = result;
    return Status::success();
  });
}

Status App::SetPitch(std::int32_t Pitch) {
  return run("SetPitch", {Pitch}, [&](Engine& e, Variant&) {
    // Multiplied in 64 bits, so that no 32-bit input can overflow before the range check. The
    // accepted inputs are -8192 to 8191: 8191 is stored as 32764, while 8192 would need 32768 and
    // is refused, leaving the old pitch in place.
    std::int64_t stored = std::int64_t{Pitch} * 4;
    if (stored < -32768 || stored > 32767) return overflow();
    e.queue.Pitch = static_cast<std::int16_t>(stored);
    return Status::success();
  });
}

Status App::GetTempo(std::int32_t& result) {
  return run("GetTempo", {}, [&](Engine& e, Variant& r) {
    result = e.queue.Tempo;
    r = result;
    return Status::success();
  });
}

Status App::SetTempo(std::int32_t Tempo) {
  return run("SetTempo", {Tempo}, [&](Engine& e, Variant&) {
    // Tempo is clamped where pitch and volume are refused: 25 becomes 10 and -40 becomes -10, and
    // the call succeeds. The clamp comes before the cast, so the value always fits 16 bits.
    e.queue.Tempo = static_cast<std::int16_t>(Tempo > 10 ? 10 : Tempo < -10 ? -10 : Tempo);
    return Status::success();
  });
}

Status App::GetVolume(std::int32_t& result) {
  return run("GetVolume", {}, [&](Engine& e, Variant& r) {
    result = e.queue.Volume;
    r = result;
    return Status::success();
  });
}

Status App::SetVolume(std::int32_t Volume) {
  return run("SetVolume", {Volume}, [&](Engine& e, Variant&) {
    // The only limit applied here is the 16-bit range of the stored field; a value outside it
    // leaves the volume unchanged.
    if (Volume < -32768 || Volume > 32767) return overflow();
    e.queue.Volume = static_cast<std::int16_t>(Volume);
    return Status::success();
  });
}

// --- Dispatch ------------------------------------------------------------------------------

Status App::GetTypeInfoCount(std::uint32_t& count) {
  count = 1;
  return Status::success();
}

Status App::GetTypeInfo(std::string& description) {
  try {
    description = TypeLibraryDescription();
    return Status::success();
  } catch (...) {
    return Status::error(au::kErrorOutOfMemory, "Out of memory");
  }
}

// Uses only the method table and neither the engine nor its thread. On an unknown name, id is left
// as it was.
Status App::GetIDsOfNames(std::u16string_view name, au::DispId& id) {
  try {
    const AppMethod* m = FindAppMethod(name);
    if (!m)
      return Status::error(
          au::kErrorNoSuchMember,
          "Object doesn't support this property or method: " + platform::text::toUtf8(name));
    id = m->id;
    return Status::success();
  } catch (...) {
    return Status::error(au::kErrorOutOfMemory, "Out of memory");
  }
}

// The by-name route: look up the method, convert its argument, then call the same typed method
// that vtable clients use, so checks, effects and tracing are shared.
Status App::Invoke(au::DispId id, std::span<const Variant> args, Variant& result) {
  if (!host_.onEngineThread()) return au::wrongThread();
  try {
    // Emptied first, so that setters and failed calls return no value left over from an earlier
    // call.
    result = std::monostate{};
    const AppMethod* m = FindAppMethod(id);
    if (!m)
      return Status::error(au::kErrorNoSuchMember,
                           "Object doesn't support this property or method");
    // A method takes one argument at most, so args[0] below is valid whenever the parameter kind
    // is not None.
    std::size_t expected = m->param == ParamKind::None ? 0 : 1;
    if (args.size() != expected)
      return Status::error(au::kErrorWrongArgumentCount,
                           "Wrong number of arguments: " + std::string(m->name) + " takes " +
                               std::to_string(expected) + ", got " + std::to_string(args.size()));
    std::u16string text;
    std::int32_t number = 0;
    if (m->param == ParamKind::String) {
      if (Status s = au::toString(args[0], text); !s.ok()) return s;
    } else if (m->param == ParamKind::Int32) {
      if (Status s = au::toInt32(args[0], number); !s.ok()) {
        // The typed method, which normally writes the trace line, is never reached with a number
        // that cannot be converted, so the refusal is traced here.
        trace(m->name, {args[0]}, s, {});
        return s;
      }
    }
    au::VariantBool flag;
    switch (id) {
      case dispid::SayIt:
        return SayIt(text);
      case dispid::WaitAndSayIt:
        return WaitAndSayIt(text);
      case dispid::Reset:
        return Reset();
      case dispid::IsSpeaking: {
        Status s = IsSpeaking(flag);
        if (s.ok()) result = flag;
        return s;
      }
      case dispid::GetPitch:
      case dispid::GetTempo:
      case dispid::GetVolume: {
        // The getters take no argument, so number is free to receive their answer. It is copied to
        // result only on success.
        Status s = id == dispid::GetPitch   ? GetPitch(number)
                   : id == dispid::GetTempo ? GetTempo(number)
                                            : GetVolume(number);
        if (s.ok()) result = number;
        return s;
      }
      case dispid::SetPitch:
        return SetPitch(number);
      case dispid::SetTempo:
        return SetTempo(number);
      case dispid::SetVolume:
        return SetVolume(number);
    }
    // Reached only if the table knows an id that the switch does not handle; a method added to the
    // table needs a case above too.
    return Status::error(au::kErrorNoSuchMember, "Object doesn't support this property or method");
  } catch (...) {
    // Exceptions from the method bodies have already become statuses in run(). What arrives here
    // comes from the steps around them, such as the lookup, the conversions and the building of
    // messages.
    return Status::error(au::kErrorOutOfMemory, "Out of memory");
  }
}

// --- IEngineTools --------------------------------------------------------------------------

void App::SetStageObserver(std::function<void(const StageReport&)> observer) {
  if (!host_.onEngineThread()) return;
  Engine& engine = host_.engine();
  // An empty function must not be wrapped: the closure below would count as set, and calling the
  // empty function inside it would throw during a pass.
  if (!observer) {
    engine.stageObserver = nullptr;
    return;
  }
  // The observer is moved into the closure because the engine keeps it long after this call has
  // returned. Each stage gets a fresh report, in which pendingSamples counts playable samples: a
  // sequence of 101 elements is reported as 100.
  engine.stageObserver = [observer = std::move(observer)](const Engine& e, std::string_view stage) {
    StageReport r;
    r.stage = stage;
    r.queueWord = e.queue.QueueWord;
    r.punctClass = e.queue.PunctClass;
    r.pendingSamples = upperBound(e.queue.PendingSamples);
    r.lastUnits = e.lastUnits;
    r.speaking = e.queue.Speaking;
    r.idle = EngineIsIdle(e);
    r.cutCount = e.queue.CutCount;
    observer(r);
  };
}

Status App::SelectVoice(const std::string& pathOrName) {
  return run("SelectVoice", {platform::text::fromUtf8(pathOrName)}, [&](Engine& e, Variant&) {
    if (pathOrName.empty()) return Status::error(au::kErrorInvalidCall, "no voice named");
    // The name is resolved against the engine folder and the files are checked before the voice
    // object is involved, so a missing voice is refused without disturbing the current one.
    const VoiceFiles files = VoiceFilesFor(e.EnginePath, pathOrName);
    if (!VoiceFilesPresent(files))
      return Status::error(au::kErrorFileNotFound, "File not found: " + files.index.string() +
                                                       " and " + files.samples.string());
    voiceOf(e).SelectVoiceFiles(files);
    return Status::success();
  });
}

Status App::LoadDictionary(const std::string& path) {
  return run("LoadDictionary", {platform::text::fromUtf8(path)}, [&](Engine& e, Variant&) {
    if (!FileExists(path)) return Status::error(au::kErrorFileNotFound, "File not found: " + path);
    // The qualification is needed, since the plain name would find this member function. The file
    // is loaded before the assignment, so a load that throws leaves the old dictionary in use.
    e.frontend.dictionary = mluvix::LoadDictionary(path);
    return Status::success();
  });
}

Status App::SetLanguage(const std::string& language) {
  return run("SetLanguage", {platform::text::fromUtf8(language)}, [&](Engine& e, Variant&) {
    if (!SelectLanguageLayer(e, language))
      return Status::error(au::kErrorFileNotFound,
                           "No pronunciation layer for \"" + language +
                               "\": " + LanguageLayerFile(e.EnginePath, language).string());
    return Status::success();
  });
}

Status App::ExpandNumbers(const std::u16string& text, std::u16string& out) {
  return run("ExpandNumbers", {text}, [&](Engine& e, Variant& r) {
    out = mluvix::ExpandNumbers(e.frontend.numerals, text);
    r = out;
    return Status::success();
  });
}

Status App::WordUnits(const std::u16string& word, std::int32_t punctClass, std::int16_t tempo,
                      std::u16string& out) {
  return run("WordUnits", {word, punctClass, std::int32_t{tempo}}, [&](Engine& e, Variant& r) {
    // WordUnitString() has no tempo parameter, so the wanted tempo is lent to it through the
    // queue's state. It is put back on both the normal and the throwing path, otherwise a query by
    // a tool would change the speed of later speech. The value is not clamped as in SetTempo().
    std::int16_t saved = e.queue.Tempo;
    e.queue.Tempo = tempo;
    try {
      out = WordUnitString(e, word, punctClass);
    } catch (...) {
      e.queue.Tempo = saved;
      // Rethrown so that run() can choose the status.
      throw;
    }
    e.queue.Tempo = saved;
    r = out;
    return Status::success();
  });
}

Status App::RenderUnitString(const std::u16string& units, std::vector<std::int16_t>& out) {
  return run("RenderUnitString", {units}, [&](Engine& e, Variant& r) {
    SampleSeq seq = mluvix::RenderUnitString(e, units);
    // The whole sequence is copied, including the spare last element of the SampleSeq layout, so
    // 100 playable samples give 101 elements, and the trace shows 101.
    out.assign(seq.begin(), seq.end());
    r = static_cast<std::int32_t>(out.size());
    return Status::success();
  });
}

Status App::SetAudioDevice(const std::string& name, bool fast) {
  return run("SetAudioDevice", {platform::text::fromUtf8(name), au::VariantBool::of(fast)},
             [&](Engine& e, Variant&) {
               SelectAudioDevice(e, name, fast);
               return Status::success();
             });
}

// An empty string also stands for a call from another thread, an engine that is not running, or a
// failure; the caller cannot tell these apart.
std::string App::AudioDevice() {
  if (!host_.onEngineThread()) return {};
  try {
    return host_.running() ? ConfiguredAudioDevice(host_.engine()) : std::string();
  } catch (...) {
    return {};
  }
}

Status App::RunPass() {
  Status status;
  // Not traced: tools call it every few milliseconds; the pass traces its own stages.
  if (!host_.onEngineThread()) return au::wrongThread();
  // As this call bypasses run(), it repeats the running check and the main exception handlers
  // itself.
  try {
    if (!host_.running()) return shutDown();
    Engine& engine = host_.engine();
    if (engine.GlobalVoice)
      engine.GlobalVoice->Tick();
    else
      EngineTick(engine);
    // Comes last because dispatched work can include the release of an App handed over from
    // another thread, which shuts the engine down; do not use engine after this line.
    platform::loop::dispatchPending();
  } catch (const std::bad_alloc&) {
    status = Status::error(au::kErrorOutOfMemory, "Out of memory");
  } catch (const std::exception& e) {
    status =
        Status::error(au::kErrorInvalidCall, std::string("Invalid procedure call: ") + e.what());
  } catch (...) {
    status = Status::error(au::kErrorInvalidCall, "Invalid procedure call");
  }
  return status;
}

bool App::IsIdle() {
  // Another thread has nothing to wait for: its calls are refused.
  if (!host_.onEngineThread()) return true;
  try {
    // An engine that is not running counts as idle, as does a failed query below, so that a tool
    // that runs passes until idle comes to an end.
    return !host_.running() || EngineIsIdle(host_.engine());
  } catch (...) {
    return true;
  }
}

std::string App::LastDeviceError() {
  if (!host_.onEngineThread()) return {};
  try {
    return host_.running() ? DeviceErrorText(host_.engine()) : std::string();
  } catch (...) {
    return {};
  }
}

std::string App::VoiceProblem() {
  try {
    return host_.running() ? VoiceDiagnostic(host_.engine().voice) : std::string();
  } catch (...) {
    return {};
  }
}

std::string App::VoiceRefusal() {
  try {
    if (!host_.running()) return {};
    const VoiceDatabase& voice = host_.engine().voice;
    const std::string why = mluvix::VoiceRefusal(voice);
    // A name refused or not found names itself; files read are named by their common stem.
    if (why.empty() || !voice.loadedFrom.refusal.empty()) return why;
    // Joins folder and stem without the extension, since a voice is more than one file: an index
    // at voices/demo.idx gives "voice voices/demo: " followed by the reason.
    return "voice " + voice.loadedFrom.index.parent_path().string() + "/" +
           voice.loadedFrom.index.stem().string() + ": " + why;
  } catch (...) {
    return {};
  }
}

std::uint32_t App::Underruns() {
  try {
    // Zero means either that no underrun was counted or that the engine is not running.
    return host_.running() ? host_.engine().audio.Underruns : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace mluvix
