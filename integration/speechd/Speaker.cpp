// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/Speaker.h"

#include <glib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "integration/speechd/TimeScale.h"
#include "platform/automation/Registry.h"
#include "platform/text/Text.h"
#include "platform/waveout/WaveOut.h"

namespace mluvix::speechd {

namespace automation = platform::automation;
namespace waveout = platform::waveout;

namespace {

// The engine's queue addresses its text by 16-bit positions.
constexpr std::size_t kMaxEngineText = 30000;
// How often the engine's thread looks whether the piece being spoken has been handed over.
constexpr guint kPollMs = 5;
// The owner device key of this process.
constexpr const char* kSinkKey = "speech-dispatcher";

bool hasSpeech(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return true;
  return false;
}

}  // namespace

std::vector<std::u16string> engineTexts(const std::string& utf8) {
  std::u16string text = platform::text::fromUtf8(utf8);
  std::vector<std::u16string> parts;
  while (text.size() > kMaxEngineText) {
    std::size_t cut = text.rfind(u' ', kMaxEngineText);
    // The found space stays at the front of the rest. When it is the last one in reach, the next
    // search returns 0, and cutting there would remove nothing and loop for ever, so the cut falls
    // at the limit: 70000 characters without a space give 30000, 30000 and 10000.
    if (cut == std::u16string::npos || cut == 0) cut = kMaxEngineText;
    parts.push_back(text.substr(0, cut));
    text.erase(0, cut);
  }
  parts.push_back(std::move(text));
  return parts;
}

struct Speaker::State {
  explicit State(EventChannel& e) : events(e) {}

  // Held by reference, and by address in the sound sink, so the channel must outlive the engine
  // thread.
  EventChannel& events;
  std::thread thread;
  // Created and cleared on the engine thread. start waits until both are set, which is why post
  // may use the context from another thread afterwards.
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  bool running = false;

  // Engine thread only.
  automation::Ref<automation::Dispatch> object;
  automation::Ref<IApp> app;
  automation::Ref<IEngineTools> tools;
  std::string loadedVoice;
  std::chrono::milliseconds lead{200};
  TimeScale scale;  // shared with the device's writer thread, which feeds it
  bool languageFailureSaid = false;
  struct Message {
    std::uint64_t id = 0;
    std::deque<SpeechPiece> pieces;
    std::deque<std::u16string> texts;  // what is left of the front piece
  };
  std::optional<Message> current;
  GSource* poll = nullptr;

  // Runs fn on the engine's thread.
  void post(std::function<void()> fn) {
    // The closure outlives this call when it is queued for the other thread, so it lives on the
    // heap and GLib's destroy notification frees it. Posted closures share one priority and run in
    // posting order, so a stop cannot overtake the speak before it.
    auto* heap = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool connect(const Options& options, std::string& error) {
    if (auto status = automation::CreateObject(kAppProgId, object); !status.ok()) {
      error = "cannot create the engine: " + status.message;
      return false;
    }
    void* raw = nullptr;
    if (auto status = object->QueryInterface(kIID__App, &raw); !status.ok() || !raw) {
      error = "the engine has no _App interface";
      return false;
    }
    app = automation::Ref<IApp>::adopt(static_cast<IApp*>(raw));
    raw = nullptr;
    if (auto status = object->QueryInterface(kIID_IEngineTools, &raw); !status.ok() || !raw) {
      error = "the engine has no tools interface";
      return false;
    }
    tools = automation::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(raw));

    lead = options.lead;
    takeSound(1.0);
    if (auto status = tools->SetAudioDevice(std::string(waveout::kOwnerPrefix) + kSinkKey, false);
        !status.ok()) {
      error = "the engine cannot take the module's sound device: " + status.message;
      return false;
    }
    // MLUVIX_VOICE, when set, is the voice the engine started with, for this run.
    const char* chosen = std::getenv("MLUVIX_VOICE");
    if (!chosen || !*chosen) selectVoice("Male");
    if (const std::string why = tools->VoiceRefusal(); !why.empty()) {
      error = "cannot speak with " + why;
      return false;
    }
    return true;
  }

  // The engine's sound goes to the server through the time-scaling, which plays it `speed`
  // times faster: the device hands it over that much faster too, so that the server is always
  // `lead` ahead. The device takes the sink when it opens, so a new speed applies from the
  // next text on.
  void takeSound(double speed) {
    EventChannel* channel = &events;
    TimeScale* s = &scale;
    waveout::setOwnerSink(
        kSinkKey,
        waveout::OwnerSink{
            [channel, s](const char* data, std::uint32_t bytes, const waveout::WaveFormat& format) {
              std::vector<std::int16_t> in(bytes / 2), out;
              std::memcpy(in.data(), data, in.size() * 2);
              s->process(in.data(), in.size(), static_cast<int>(format.samplesPerSec), out);
              send(*channel, out, format.samplesPerSec);
            },
            lead, speed});
  }

  static void send(EventChannel& channel, const std::vector<std::int16_t>& samples,
                   std::uint32_t rate) {
    if (!samples.empty())
      channel.audio(reinterpret_cast<const char*>(samples.data()), samples.size() * 2, rate);
  }

  // A text's sound has all gone to the sink: what the time-scaling still holds goes after it.
  void flushSound() {
    std::vector<std::int16_t> rest;
    const int rate = scale.flush(rest);
    send(events, rest, static_cast<std::uint32_t>(rate));
  }

  void release() {
    // Polling ends first so that no tick can reach the engine through an emptied reference. The
    // sink goes last, after the engine's references have been dropped.
    stopPolling();
    if (app) app->Reset();
    current.reset();
    tools = {};
    app = {};
    object = {};  // the last reference: the engine shuts down here
    waveout::setOwnerSink(kSinkKey, {});
  }

  void selectVoice(const std::string& name) {
    if (name == loadedVoice) return;
    if (!tools->SelectVoice(name).ok()) return;
    // A voice that cannot speak Czech gives way to the one before it.
    if (!loadedVoice.empty() && !tools->VoiceRefusal().empty()) {
      tools->SelectVoice(loadedVoice);
      return;
    }
    loadedVoice = name;
  }

  void apply(const VoiceSettings& settings) {
    const double speed = timeScaleSpeed(settings);
    scale.configure(speed, silent(settings));
    takeSound(speed);
    selectVoice(engineVoice(settings));
    // Slovak reads with its layer before the dictionary; every other language as Czech.
    if (const auto status = tools->SetLanguage(settings.language == "sk" ? "sk" : "cs");
        !status.ok() && !languageFailureSaid) {
      languageFailureSaid = true;  // once: the module's log is read by people
      std::fprintf(stderr, "sd_mluvix: Slovak is read as Czech: %s\n", status.message.c_str());
      std::fflush(stderr);
    }
    app->SetTempo(engineTempo(settings));
    app->SetPitch(enginePitch(settings));
    app->SetVolume(engineVolume(settings));
  }

  void speak(std::uint64_t id, std::vector<SpeechPiece> pieces, const VoiceSettings& settings) {
    if (!events.speaking(id)) return;  // stopped before it could start
    apply(settings);
    current = Message{id, std::deque<SpeechPiece>(pieces.begin(), pieces.end()), {}};
    if (!current->pieces.empty()) {
      // Just the front piece is cut up here; next does the same for a later piece when its turn
      // comes.
      for (auto& t : engineTexts(current->pieces.front().text)) current->texts.push_back(t);
    }
    next();
  }

  // Starts the next text of the message, reporting the marks of the pieces it finishes; ends
  // the message after its last piece.
  void next() {
    flushSound();
    while (current) {
      Message& m = *current;
      while (!m.texts.empty()) {
        std::u16string text = std::move(m.texts.front());
        m.texts.pop_front();
        if (!hasSpeech(text)) continue;
        app->SayIt(text);
        // The first two passes at once rather than on the next ticks: the first word is
        // synthesised and its sound handed over without waiting up to 100 ms.
        tools->RunPass();
        tools->RunPass();
        startPolling();
        return;
      }
      if (m.pieces.empty()) break;
      const SpeechPiece piece = std::move(m.pieces.front());
      m.pieces.pop_front();
      if (piece.hasMark) events.mark(m.id, piece.mark);
      if (m.pieces.empty()) break;
      for (auto& t : engineTexts(m.pieces.front().text)) m.texts.push_back(t);
    }
    if (current) {
      events.finish(current->id, Ending::End);
      current.reset();
    }
    stopPolling();
  }

  void tick() {
    if (!current) {
      stopPolling();
      return;
    }
    // Going on to next here would start another text of a message that the channel already counts
    // as stopped.
    if (!events.speaking(current->id)) return;  // its stop is on the way
    if (tools->IsIdle()) next();
  }

  void stop(std::uint64_t id, Ending ending) {
    if (current && current->id == id) {
      app->Reset();
      scale.reset();
      current.reset();
      stopPolling();
    }
    events.finish(id, ending);
  }

  void startPolling() {
    // next calls this for each text it starts, and a second source would double the ticks and lose
    // the handle to the first.
    if (poll) return;
    poll = g_timeout_source_new(kPollMs);
    g_source_set_callback(
        poll,
        [](gpointer data) -> gboolean {
          static_cast<State*>(data)->tick();
          return G_SOURCE_CONTINUE;
        },
        this, nullptr);
    // The source is attached explicitly because g_timeout_add would put it on the global default
    // context, which this thread does not run.
    g_source_attach(poll, context);
  }

  void stopPolling() {
    if (!poll) return;
    // Destroying detaches the source from the context and the unref gives up our own reference.
    // This also works from inside tick: GLib keeps the source alive during its callback, and a
    // destroyed source does not fire again despite G_SOURCE_CONTINUE.
    g_source_destroy(poll);
    g_source_unref(poll);
    poll = nullptr;
  }
};

Speaker::Speaker(EventChannel& events) : state_(std::make_unique<State>(events)) {}

Speaker::~Speaker() {
  shutdown();
}

bool Speaker::started() const {
  return state_->running;
}

bool Speaker::start(const Options& options, std::string& error) {
  if (state_->running) return true;
  std::mutex mu;
  std::condition_variable cv;
  bool ready = false;
  bool ok = false;
  State* s = state_.get();
  // s is captured by value because the thread goes on using it after start has returned and its
  // locals are gone.
  s->thread = std::thread([&, s] {
    GMainContext* context = g_main_context_new();
    // GLib code on this thread that asks for the thread-default context now gets this one, so its
    // sources run in the loop below.
    g_main_context_push_thread_default(context);
    s->context = context;
    s->loop = g_main_loop_new(context, FALSE);
    std::string why;
    const bool connected = s->connect(options, why);
    // The engine is released on the thread that created it, even after a failed connect.
    if (!connected) s->release();
    {
      std::lock_guard lock(mu);
      ok = connected;
      error = why;
      ready = true;
    }
    cv.notify_all();
    if (connected) {
      g_main_loop_run(s->loop);
      s->release();
    }
    // Whatever the engine left on the context (device notices, its removed tick) goes with it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_loop_unref(s->loop);
    s->loop = nullptr;
    g_main_context_pop_thread_default(context);
    s->context = nullptr;
    g_main_context_unref(context);
  });
  std::unique_lock lock(mu);
  // The predicate covers both a spurious wake and a thread that was ready before the wait began.
  cv.wait(lock, [&] { return ready; });
  if (!ok) {
    lock.unlock();
    // Joining leaves the thread object empty and running stays false, so start can be tried again.
    s->thread.join();
    return false;
  }
  s->running = true;
  return true;
}

void Speaker::speak(std::uint64_t id, std::vector<SpeechPiece> pieces, VoiceSettings settings) {
  if (!state_->running) return;
  State* s = state_.get();
  s->post(
      [s, id, p = std::move(pieces), settings]() mutable { s->speak(id, std::move(p), settings); });
}

void Speaker::stop(std::uint64_t id, Ending ending) {
  if (!state_->running) return;
  State* s = state_.get();
  s->post([s, id, ending] { s->stop(id, ending); });
}

void Speaker::shutdown() {
  if (!state_->running) return;
  State* s = state_.get();
  // Quitting is posted, not called directly: start can return before g_main_loop_run is entered,
  // and a quit made that early would be lost. Closures posted before it still run first.
  s->post([s] { g_main_loop_quit(s->loop); });
  s->thread.join();
  s->running = false;
}

}  // namespace mluvix::speechd
