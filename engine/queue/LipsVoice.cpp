#include "engine/queue/LipsVoice.h"

#include <algorithm>
#include <chrono>

#include "engine/Engine.h"
#include "engine/audio/AudioOutput.h"
#include "engine/frontend/Numbers.h"
#include "engine/queue/Pipeline.h"
#include "engine/startup/DataFolders.h"
#include "engine/synth/Renderer.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

constexpr std::chrono::milliseconds kTickPeriod{50};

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
  // The tick runs only while the creating thread dispatches its main context.
  timer_ = std::make_unique<platform::loop::ThreadTimer>(kTickPeriod, [&engine = engine_] {
    try {
      EngineTick(engine);
    } catch (...) {
    }
  });
}

LipsVoice::~LipsVoice() {
  engine_.queue.StopFlag = true;
  makeEmpty(engine_.queue.PendingSamples);
  timer_.reset();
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
  q.StopFlag = false;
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
  q.StopFlag = false;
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
  q.StopFlag = true;
}

bool LipsVoice::IsSpeaking() const {
  return engine_.queue.Speaking;
}

void LipsVoice::SelectVoice(std::u16string_view voiceName) {
  SelectVoiceFiles(VoiceFilesFor(engine_.EnginePath, platform::text::toUtf8(voiceName)));
}

void LipsVoice::SelectVoiceFiles(const VoiceFiles& files) {
  VoiceDatabase& db = engine_.voice;
  std::error_code ec;
  const VoiceFiles absolute{std::filesystem::absolute(files.index, ec),
                            std::filesystem::absolute(files.samples, ec)};
  if (!db.loadedFrom.index.empty() && db.loadedFrom == absolute) return;
  LoadVoiceFiles(db, engine_.voiceParams, files.index, files.samples);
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
