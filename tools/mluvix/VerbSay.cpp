// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix say [--pitch P] [--tempo T] [--volume V] [--voice NAME] [--flow 1|0]
//            (TEXT | -f FILE | --stdin) [-w FILE.wav]
// Speaks the text through the configured sound device and returns when speech has ended, or
// with -w writes it to a WAV file through the engine's file output, running the pipeline passes
// back to back (the bytes are those real-time playback sends; only the waiting goes). The file
// replaces FILE only once it is complete and synced; a failed write says why and exits 1, and
// Ctrl-C, SIGTERM or kill -9 leave the old FILE as it was. The text is read and fed to the
// engine's queue in pieces cut at word ends, so memory stays flat for any length. A
// warning line at the end counts the underruns, if any: the gaps a listener heard because the
// device ran out of sound.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "tools/mluvix/EngineClient.h"
#include "tools/mluvix/TextSource.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

namespace automation = platform::automation;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Pieces are at most this many UTF-16 units, and a new piece is queued once less than this
// much of the queued text is still uncut, so the queue (32,767 units) never holds more than
// twice this.
constexpr std::size_t kPieceUnits = 8000;
// A progress bar is drawn for texts at least this long, on a terminal.
constexpr std::size_t kProgressMinUnits = 2000;

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) {
  interrupted = 1;
}

int usage() {
  std::fputs(
      "usage: mluvix say [--pitch P] [--tempo T] [--volume V] [--voice NAME] [--flow 1|0] "
      "(TEXT | -f FILE | --stdin) [-w FILE.wav]\n",
      stderr);
  return 2;
}

int fail(const std::string& what, const automation::Status& status) {
  return tool::fail("say", what, status);
}

std::optional<std::int32_t> parseInt(const std::string& s) {
  const auto v = parseInteger(s, INT32_MIN, INT32_MAX);
  return v ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v)) : std::nullopt;
}

// Follows how far the engine has cut: each cut word's characters are found in order in the
// text fed to it (a cut word is the text's characters with separators left out). Only the text
// not yet passed is kept.
class CutCursor {
 public:
  void fed(std::u16string_view piece) { text_.append(piece); }
  void consumed(std::u16string_view word) {
    std::size_t at = pos_;
    for (char16_t c : word) {
      while (at < text_.size() && text_[at] != c) ++at;
      if (at == text_.size()) return;  // not found: keep the old position
      ++at;
    }
    pos_ = at;
    if (pos_ >= kPieceUnits) {
      text_.erase(0, pos_);
      passed_ += pos_;
      pos_ = 0;
    }
  }
  std::size_t position() const { return passed_ + pos_; }

 private:
  std::u16string text_;
  std::size_t passed_ = 0;  // units dropped from the front of text_
  std::size_t pos_ = 0;     // in text_
};

class ProgressBar {
 public:
  ProgressBar(bool enabled, std::size_t total) : enabled_(enabled), total_(total) {}
  void show(std::size_t done, bool force = false) {
    if (!enabled_ || total_ == 0) return;
    const auto now = Clock::now();
    if (!force && now - last_ < 100ms) return;
    last_ = now;
    const int width = 40;
    const int filled = static_cast<int>(static_cast<double>(done) * width / total_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(),
                 static_cast<int>(static_cast<double>(done) * 100 / total_));
    std::fflush(stderr);
  }
  void finish() {
    if (!enabled_) return;
    show(total_, true);
    std::fputc('\n', stderr);
  }

 private:
  bool enabled_;
  std::size_t total_;
  Clock::time_point last_{};
};

}  // namespace

int verbSay(const Args& args) {
  std::optional<std::int32_t> pitch, tempo, volume;
  std::string voice, file, wave;
  // Flowing speech unless --flow 0 (or MLUVIX_FLOW) asks for the described rendering.
  const char* flow = "1";
  bool flowGiven = false;
  std::optional<std::string> text;
  bool fromStdin = false;
  bool toFile = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--pitch" || a == "--tempo" || a == "--volume") {
      const std::string* v = value();
      auto n = v ? parseInt(*v) : std::nullopt;
      if (!n) return usage();
      (a == "--pitch" ? pitch : a == "--tempo" ? tempo : volume) = n;
    } else if (a == "--voice" || a == "-f" || a == "-w") {
      const std::string* v = value();
      if (!v) return usage();
      (a == "--voice" ? voice : a == "-f" ? file : wave) = *v;
      if (a == "-w") toFile = true;
    } else if (a == "--flow") {
      const std::string* v = value();
      if (!v || (*v != "1" && *v != "0")) return usage();
      flow = *v == "1" ? "1" : "0";
      flowGiven = true;
    } else if (a == "--stdin") {
      fromStdin = true;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usage();
    } else if (!text) {
      text = a;
    } else {
      return usage();
    }
  }
  if ((text ? 1 : 0) + (file.empty() ? 0 : 1) + (fromStdin ? 1 : 0) != 1) return usage();
  if (toFile && wave.empty()) {
    std::fputs("mluvix say: -w needs a file name\n", stderr);
    return 2;
  }

  // The text: given whole on the command line, or read in pieces as the queue takes them
  // (UTF-8 or Windows-1250, as the files users write).
  std::optional<TextSource> source;
  if (text)
    source.emplace(platform::text::fromUtf8(*text));
  else if (fromStdin)
    source.emplace();
  else
    source.emplace(file);
  if (!source->error().empty()) {
    std::fprintf(stderr, "mluvix say: %s\n", source->error().c_str());
    return 1;
  }

  setenv("MLUVIX_FLOW", flow, flowGiven ? 1 : 0);
  EngineClient client;
  if (int rc = connectEngine("say", client, voice)) return rc;
  IApp* app = client.app.get();
  IEngineTools* tools = client.tools.get();

  if (!voice.empty())
    if (auto s = tools->SelectVoice(voice); !s.ok()) return fail("cannot load voice " + voice, s);
  warnAboutVoice("say", client);
  if (const std::string why = tools->VoiceRefusal(); !why.empty()) {
    std::fprintf(stderr, "mluvix say: %s\n", why.c_str());
    return 1;
  }
  if (pitch)
    if (auto s = app->SetPitch(*pitch); !s.ok()) return fail("SetPitch", s);
  if (tempo)
    if (auto s = app->SetTempo(*tempo); !s.ok()) return fail("SetTempo", s);
  if (volume)
    if (auto s = app->SetVolume(*volume); !s.ok()) return fail("SetVolume", s);

  // Ctrl-C and SIGTERM stop speech cleanly (an unfinished file is dropped, the old one stays).
  // They are caught before the file beside the old one is made, so no signal can leave it
  // behind; a file size limit is a write error with its reason, not a signal that kills.
  struct sigaction action {};
  struct sigaction previousInt {};
  struct sigaction previousTerm {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  interrupted = 0;
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
  std::signal(SIGXFSZ, SIG_IGN);
  // The previous handlers come back on every return, once the file is finished or dropped.
  struct RestoreOnReturn {
    struct sigaction& previousInt;
    struct sigaction& previousTerm;
    ~RestoreOnReturn() {
      sigaction(SIGINT, &previousInt, nullptr);
      sigaction(SIGTERM, &previousTerm, nullptr);
    }
  } restoreOnReturn{previousInt, previousTerm};

  // The file output writes a regular file beside and renames it over once complete; a device
  // or fifo is written into; a folder or a loop of links is refused here, before any work.
  if (auto s = tools->SetAudioDevice(toFile ? "file:" + wave : "", toFile); !s.ok())
    return fail("SetAudioDevice", s);
  if (const std::string error = tools->LastDeviceError(); toFile && !error.empty()) {
    std::fprintf(stderr, "mluvix say: %s\n", error.c_str());
    return 1;
  }

  CutCursor cursor;
  std::uint32_t lastCut = 0;
  bool progressed = false;
  tools->SetStageObserver([&](const StageReport& r) {
    progressed = true;
    if (r.stage == "cut" && r.cutCount != lastCut) {
      lastCut = r.cutCount;
      cursor.consumed(r.queueWord);
    }
  });

  const std::uint32_t underrunsBefore = tools->Underruns();
  const auto knownSize = static_cast<std::size_t>(source->totalBytes());
  ProgressBar progress(toFile && isatty(2) && knownSize >= kProgressMinUnits, knownSize);
  // The share of the input cut so far, in the units of knownSize (bytes of a file).
  auto progressDone = [&]() -> std::size_t {
    return static_cast<std::size_t>(static_cast<double>(cursor.position()) /
                                    source->unitsPerByte());
  };
  std::size_t fed = 0, fedUnits = 0;
  bool allFed = false;
  int exitCode = 0;
  auto feed = [&]() -> bool {
    std::optional<std::u16string> piece = source->next(kPieceUnits);
    if (!piece) {
      allFed = true;
      if (!source->error().empty()) {
        std::fprintf(stderr, "mluvix say: %s\n", source->error().c_str());
        exitCode = 1;
        return false;
      }
      return true;
    }
    automation::Status s = fed == 0 ? app->SayIt(*piece) : app->WaitAndSayIt(*piece);
    if (!s.ok()) {
      exitCode = fail(fed == 0 ? "SayIt" : "WaitAndSayIt", s);
      return false;
    }
    cursor.fed(*piece);
    fedUnits += piece->size();
    ++fed;
    return true;
  };
  if (!feed()) {
    tools->SetStageObserver({});
    return exitCode;
  }

  for (;;) {
    if (interrupted) break;
    if (const std::string error = tools->LastDeviceError(); !error.empty()) {
      if (toFile)
        std::fprintf(stderr, "mluvix say: %s\n", error.c_str());
      else
        std::fprintf(stderr, "mluvix say: no sound device: %s\n", error.c_str());
      exitCode = 1;
      break;
    }
    while (!allFed && fedUnits - cursor.position() < kPieceUnits)
      if (!feed()) break;
    if (exitCode != 0) break;
    if (allFed && tools->IsIdle()) break;
    progress.show(progressDone());
    if (toFile) {
      progressed = false;
      if (auto s = tools->RunPass(); !s.ok()) {
        exitCode = fail("RunPass", s);
        break;
      }
      // A pass that changed nothing waits for the device's next notice instead of spinning.
      if (!progressed || tools->IsIdle()) platform::loop::runFor(2ms, [] { return true; });
    } else {
      // The engine's own 50 ms tick and the device's notices run while this dispatches.
      platform::loop::runFor(50ms, [&] { return interrupted != 0 || tools->IsIdle(); });
    }
  }

  if (interrupted) {
    // Stop at once: the device is reset, and the returned buffers close it.
    app->Reset();
    const auto deadline = Clock::now() + 2s;
    while (!tools->IsIdle() && Clock::now() < deadline) platform::loop::runFor(10ms);
    platform::loop::runFor(100ms);  // the notices of the returned buffers close the device
    std::fputs("\nmluvix say: stopped\n", stderr);
    exitCode = 130;
  } else if (exitCode == 0) {
    progress.finish();
  }
  tools->SetStageObserver({});
  // The file is complete: selecting no device finishes it (synced, then renamed into place).
  if (toFile && exitCode == 0) {
    tools->SetAudioDevice("", false);
    if (const std::string error = tools->LastDeviceError(); !error.empty()) {
      std::fprintf(stderr, "mluvix say: %s\n", error.c_str());
      exitCode = 1;
    }
  }
  // The speech went on, but the listener heard a gap each time the device ran out.
  if (const std::uint32_t underruns = tools->Underruns() - underrunsBefore; underruns != 0)
    std::fprintf(stderr, "mluvix say: warning: the sound device ran out of sound %u time%s\n",
                 underruns, underruns == 1 ? "" : "s");
  return exitCode;
}

}  // namespace mluvix::tool
