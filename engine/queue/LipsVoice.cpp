// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/queue/LipsVoice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/frontend/Numbers.h"
#include "engine/queue/Phrase.h"
#include "engine/queue/Pipeline.h"
#include "engine/startup/DataFolders.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/dialog/Dialog.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

constexpr std::chrono::milliseconds kTickPeriod{50};
// How long queued speech may wait for the first tick before the engine says it cannot run.
constexpr std::chrono::milliseconds kTickStallLimit{1000};

constexpr const char* kTickStallText =
    "Speech cannot run: the engine's tick has not run within a second of speech being queued. "
    "The program's thread does not dispatch GLib events (is QT_NO_GLIB set?).";

// Runs on the watchdog's thread: it touches only the trace (which has a lock of its own),
// standard error and the message hook (a GUI host's handler hands the message to its own thread).
void reportStalledTick(Engine& engine) {
  engine.trace.event("watchdog", kTickStallText);
  const std::string line = std::string("mluvix: ") + kTickStallText + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (platform::dialog::hasHandler())
    platform::dialog::showMessage(kTickStallText, "Mluvix", platform::dialog::Icon::Warning);
}

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

// At most `room` characters of text, never ending in the first half of a surrogate pair.
std::u16string_view fitting(std::u16string_view text, std::size_t room) {
  if (text.size() <= room) return text;
  text = text.substr(0, room);
  if (!text.empty() && isHighSurrogate(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

LipsVoice::LipsVoice(Engine& engine) : engine_(engine) {
  InitRenderer(engine_);
  engine_.queue.WordSeparation = 0;
  makeEmpty(engine_.queue.PendingSamples);
  InitAudioOutput(engine_);
  BuildNumeralTables(engine_.frontend.numerals);
  engine_.queue.Volume = 10;
  watchdog_ = std::make_unique<platform::loop::Watchdog>(
      kTickStallLimit, [&engine = engine_] { reportStalledTick(engine); });
  // The tick runs only while the creating thread dispatches its main context.
  timer_ = std::make_unique<platform::loop::ThreadTimer>(kTickPeriod, [this] {
    try {
      Tick();
    } catch (...) {
    }
  });
}

LipsVoice::~LipsVoice() {
  engine_.queue.StopFlag = true;
  makeEmpty(engine_.queue.PendingSamples);
  timer_.reset();
  watchdog_.reset();
}

void LipsVoice::Tick() {
  if (!ticked_) {
    ticked_ = true;
    watchdog_->feed();
  }
  EngineTick(engine_);
}

// QueueText holds at most kQueueCapacity (32,767) characters, the most a 16-bit ReadPos can
// address. Say keeps the first 32,767 characters of its text; SayLater first drops the part of
// the queue that is already cut (which nothing reads again) and then appends as much of its
// text as fits, dropping the rest. Either way the queue stays cuttable, so the engine speaks
// what it kept and stays responsive, instead of failing every later cut.

void LipsVoice::Say(std::u16string_view text) {
  QueueState& q = engine_.queue;
  if (q.Speaking) StopPlayback(engine_);
  q.QueueText = fitting(text, kQueueCapacity);
  q.ReadPos = 1;
  makeEmpty(q.PendingSamples);
  q.QueueWord.clear();
  q.PendingUnits.clear();
  DropHeldTail(engine_);
  ForgetPhrase(q);
  q.StopFlag = false;
  if (!q.QueueText.empty() && !ticked_) watchdog_->arm();
  SpeakEvent();
}

void LipsVoice::SayLater(std::u16string_view text) {
  QueueState& q = engine_.queue;
  if (q.QueueText.size() + text.size() > kQueueCapacity && q.ReadPos > 1) {
    const auto cut =
        std::min<std::size_t>(static_cast<std::size_t>(q.ReadPos - 1), q.QueueText.size());
    q.QueueText.erase(0, cut);
    q.ReadPos = 1;
  }
  const std::size_t room =
      q.QueueText.size() < kQueueCapacity ? kQueueCapacity - q.QueueText.size() : 0;
  q.QueueText.append(fitting(text, room));
  if (q.StopFlag) {  // speech was stopped: nothing of it is joined onto the new text
    DropHeldTail(engine_);
    ForgetPhrase(q);
  }
  q.StopFlag = false;
  if (!text.empty() && !ticked_) watchdog_->arm();
}

void LipsVoice::Reset() {
  QueueState& q = engine_.queue;
  try {
    if (q.Speaking) StopPlayback(engine_);
  } catch (...) {
  }
  q.QueueText.clear();
  q.ReadPos = 1;
  makeEmpty(q.PendingSamples);
  q.QueueWord.clear();
  q.PendingUnits.clear();
  DropHeldTail(engine_);
  ForgetPhrase(q);
  q.StopFlag = true;
}

bool LipsVoice::IsSpeaking() const {
  return engine_.queue.Speaking;
}

void LipsVoice::SelectVoice(std::u16string_view voiceName) {
  // A configured voice is a name, never a path out of the voice folders.
  SelectVoiceFiles(VoiceFilesForName(engine_.EnginePath, platform::text::toUtf8(voiceName)));
}

void LipsVoice::SelectVoiceFiles(const VoiceFiles& files) {
  VoiceDatabase& db = engine_.voice;
  std::error_code ec;
  const VoiceFiles absolute{std::filesystem::absolute(files.index, ec),
                            std::filesystem::absolute(files.samples, ec), files.refusal};
  if (!db.loadedFrom.index.empty() && db.loadedFrom == absolute) return;
  LoadVoiceFiles(db, engine_.voiceParams, files);
  if (!engine_.trace.enabled()) return;
  std::string details = files.index.string() + " " + std::to_string(db.loaded.units) + " units";
  if (const std::string problem = VoiceDiagnostic(db); !problem.empty()) details += ": " + problem;
  engine_.trace.event("voice", details);
}

void LipsVoice::SpeakEvent() {
  mluvix::SpeakEvent(engine_);
}

std::uint32_t LipsVoice::TimerId() const {
  return timer_ ? timer_->id() : 0;
}

}  // namespace mluvix
