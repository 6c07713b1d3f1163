// mluvix say [--pitch P] [--tempo T] [--volume V] [--voice NAME] [--flow 1|0]
//            (TEXT | -f FILE | --stdin) [-w FILE.wav]
// Speaks the text through the configured sound device and returns when speech has ended, or
// with -w writes it to a WAV file through the capture device, running the pipeline passes back
// to back (the bytes are those real-time playback sends; only the waiting goes). Texts longer
// than the engine's queue are fed in pieces cut at word ends. Ctrl-C stops speech cleanly. A
// warning line at the end counts the underruns, if any: the gaps a listener heard because the
// device ran out of sound.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/Automation.h"
#include "platform/files/OutputFile.h"
#include "platform/loop/Loop.h"
#include "platform/text/Text.h"
#include "platform/waveout/WaveOut.h"
#include "tools/mluvix/EngineClient.h"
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

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Pieces of at most kPieceUnits, each ending just after a blank where there is one.
std::vector<std::u16string> cutIntoPieces(const std::u16string& text) {
  std::vector<std::u16string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.size(), at + kPieceUnits);
    if (end < text.size()) {
      std::size_t blank = end;
      while (blank > at && !isBlank(text[blank - 1])) --blank;
      if (blank > at) {
        end = blank;
      } else if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) {
        --end;  // never split a surrogate pair
      }
    }
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

std::optional<std::int32_t> parseInt(const std::string& s) {
  const auto v = parseInteger(s, INT32_MIN, INT32_MAX);
  return v ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v)) : std::nullopt;
}

// Follows how far the engine has cut: each cut word's characters are found in order in the
// text (a cut word is the text's characters with separators left out).
class CutCursor {
 public:
  explicit CutCursor(const std::u16string& text) : text_(text) {}
  void consumed(std::u16string_view word) {
    std::size_t at = pos_;
    for (char16_t c : word) {
      while (at < text_.size() && text_[at] != c) ++at;
      if (at == text_.size()) return;  // not found: keep the old position
      ++at;
    }
    pos_ = at;
  }
  std::size_t position() const { return pos_; }

 private:
  const std::u16string& text_;
  std::size_t pos_ = 0;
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

  std::u16string speech;
  if (text) {
    speech = platform::text::fromUtf8(*text);
  } else {
    std::string bytes;
    if (fromStdin) {
      bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "mluvix say: cannot read %s\n", file.c_str());
        return 1;
      }
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // UTF-8 or Windows-1250, as the files users write.
    speech = platform::text::decodeUserFile(bytes);
  }

  setenv("MLUVIX_FLOW", flow, flowGiven ? 1 : 0);
  EngineClient client;
  if (int rc = connectEngine("say", client, voice)) return rc;
  IApp* app = client.app.get();
  IEngineTools* tools = client.tools.get();

  if (!voice.empty())
    if (auto s = tools->SelectVoice(voice); !s.ok()) return fail("cannot load voice " + voice, s);
  warnAboutVoice("say", client);
  if (pitch)
    if (auto s = app->SetPitch(*pitch); !s.ok()) return fail("SetPitch", s);
  if (tempo)
    if (auto s = app->SetTempo(*tempo); !s.ok()) return fail("SetTempo", s);
  if (volume)
    if (auto s = app->SetVolume(*volume); !s.ok()) return fail("SetVolume", s);

  const bool toFile = !wave.empty();
  // The capture device writes a regular file beside and renames it over; a device or fifo is
  // written into; a folder is refused here, before any work.
  if (const std::string why = platform::files::refusal(wave); toFile && !why.empty()) {
    std::fprintf(stderr, "mluvix say: %s\n", why.c_str());
    return 1;
  }
  if (auto s = tools->SetAudioDevice(toFile ? "wav:" + wave : "", toFile); !s.ok())
    return fail("SetAudioDevice", s);

  const std::vector<std::u16string> pieces = cutIntoPieces(speech);
  CutCursor cursor(speech);
  std::uint32_t lastCut = 0;
  bool progressed = false;
  tools->SetStageObserver([&](const StageReport& r) {
    progressed = true;
    if (r.stage == "cut" && r.cutCount != lastCut) {
      lastCut = r.cutCount;
      cursor.consumed(r.queueWord);
    }
  });

  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
  interrupted = 0;

  const std::uint32_t underrunsBefore = tools->Underruns();
  ProgressBar progress(toFile && isatty(2) && speech.size() >= kProgressMinUnits, speech.size());
  std::size_t fed = 0, fedUnits = 0;
  int exitCode = 0;
  auto feed = [&]() -> bool {
    automation::Status s = fed == 0 ? app->SayIt(pieces[0]) : app->WaitAndSayIt(pieces[fed]);
    if (!s.ok()) {
      exitCode = fail(fed == 0 ? "SayIt" : "WaitAndSayIt", s);
      return false;
    }
    fedUnits += pieces[fed].size();
    ++fed;
    return true;
  };
  if (!pieces.empty() && !feed()) {
    sigaction(SIGINT, &previous, nullptr);
    tools->SetStageObserver({});
    return exitCode;
  }

  for (;;) {
    if (interrupted) break;
    while (fed < pieces.size() && fedUnits - cursor.position() < kPieceUnits)
      if (!feed()) break;
    if (exitCode != 0) break;
    if (const std::string error = tools->LastDeviceError(); !error.empty()) {
      std::fprintf(stderr, "mluvix say: no sound device: %s\n", error.c_str());
      exitCode = 1;
      break;
    }
    if (fed == pieces.size() && tools->IsIdle()) break;
    progress.show(cursor.position());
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
  sigaction(SIGINT, &previous, nullptr);
  tools->SetStageObserver({});
  // The speech went on, but the listener heard a gap each time the device ran out.
  if (const std::uint32_t underruns = tools->Underruns() - underrunsBefore; underruns != 0)
    std::fprintf(stderr, "mluvix say: warning: the sound device ran out of sound %u time%s\n",
                 underruns, underruns == 1 ? "" : "s");
  if (toFile && exitCode == 0 && !std::filesystem::exists(wave) &&
      !platform::waveout::writeWaveFile(wave, {})) {
    std::fprintf(stderr, "mluvix say: cannot write %s\n", wave.c_str());
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace mluvix::tool
