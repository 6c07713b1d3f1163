// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/speechd/Module.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "integration/speechd/SpokenKeys.h"
#include "platform/text/Text.h"

namespace mluvix::speechd {

namespace {

// Name, language and, as the variant, the voice type each voice answers to.
constexpr std::string_view kVoiceList =
    "200-Male\tcs\tMALE1\n"
    "200-Male2\tcs\tMALE2\n"
    "200-Female\tcs\tFEMALE1\n"
    "200-Child\tcs\tCHILD_MALE\n"
    "200-Male\tsk\tMALE1\n"
    "200-Male2\tsk\tMALE2\n"
    "200-Female\tsk\tFEMALE1\n"
    "200-Child\tsk\tCHILD_MALE\n"
    "200 OK VOICE LIST SENT\n";

// Strips spaces and tabs from both ends, and a carriage return from the back only, so a
// configuration file with CR LF line ends reads the same. The result points into the caller's
// string: in readModuleConfig it is valid only until the next getline.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// write() may take only part of the bytes, so the loop drops what was taken and offers the rest.
// An interrupted call is repeated; any other error gives up with the remainder unwritten.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void logLine(const std::string& text) {
  std::fprintf(stderr, "sd_mluvix: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

// A file that cannot be opened gives no lines, so the defaults of ModuleConfig stand. When an
// option is repeated, its last acceptable value wins.
ModuleConfig readModuleConfig(const std::string& path) {
  ModuleConfig config;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = trim(line);
    if (l.empty() || l.front() == '#') continue;
    const std::size_t space = l.find_first_of(" \t");
    if (space == std::string_view::npos) continue;
    const std::string_view name = l.substr(0, space);
    std::string_view value = trim(l.substr(space));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (name == "MluvixAudioLead") {
      const double ms = platform::text::leadingNumber(value);
      // A value out of range is ignored, not clamped: 10 or 3000 leaves the lead as it was, while
      // 50.7 becomes 50 ms.
      if (ms >= 20 && ms <= 2000)
        config.audioLead = std::chrono::milliseconds(static_cast<int>(ms));
    }
    if (name == "MluvixFlow" && (value == "0" || value == "1")) config.flow = value == "1";
  }
  return config;
}

// The reader's handlers capture this, so the object must stay where it was built. The channel is
// held by reference and must outlive the module.
Module::Module(EventChannel& events, ModuleConfig config)
    : events_(events),
      config_(config),
      speaker_(events),
      reader_(CommandReader::Handler{[this](CommandKind k) { blockStarts(k); },
                                     [this](const Command& c) { command(c); }}) {}

// Shutdown is reached twice on an ordinary exit, first from QUIT or runModule and then from here,
// so Speaker::shutdown must accept a repeated call.
Module::~Module() {
  close();
}

// Once QUIT is handled, quit_ also makes both handlers ignore whatever follows it in the same
// chunk.
bool Module::feed(std::string_view bytes) {
  if (quit_) return false;
  reader_.feed(bytes);
  return !quit_;
}

void Module::close() {
  speaker_.shutdown();
}

// First half of a two-step exchange: this reply invites the body, and command() answers once the
// body is complete.
void Module::blockStarts(CommandKind kind) {
  if (quit_) return;
  switch (kind) {
    case CommandKind::Set:
      events_.reply("203 OK RECEIVING SETTINGS\n");
      break;
    case CommandKind::Audio:
      events_.reply("207 OK RECEIVING AUDIO SETTINGS\n");
      break;
    case CommandKind::LogLevel:
      events_.reply("207 OK RECEIVING LOGLEVEL SETTINGS\n");
      break;
    default:
      events_.reply("202 OK RECEIVING MESSAGE\n");
      break;
  }
}

// Stop and Pause get no direct reply; the 703 or 704 event from EventChannel::finish is their only
// answer.
void Module::command(const Command& c) {
  if (quit_) return;
  switch (c.kind) {
    case CommandKind::Init: {
      std::string why;
      // What goes to standard error, speech-dispatcher writes to the module's log file
      // (mluvix.log in its log folder).
      if (speaker_.start(Speaker::Options{config_.audioLead}, why)) {
        logLine("ready");
        events_.reply("299-Mluvix is ready.\n299 OK LOADED SUCCESSFULLY\n");
      } else {
        logLine("cannot start: " + why);
        events_.reply("399-" + why + "\n399 ERROR CANT INIT MODULE\n");
      }
      break;
    }
    case CommandKind::Quit:
      speaker_.shutdown();
      events_.reply("210 OK QUIT\n");
      quit_ = true;
      break;
    case CommandKind::ListVoices:
      events_.reply(kVoiceList);
      break;
    case CommandKind::Set: {
      bool ok = true;
      for (const std::string& line : c.body) {
        const std::size_t eq = line.find('=');
        // The first "=" splits the line, so "rate=10" gives "rate" and "10". A line with no "=" or
        // no name fails the block's reply, but the lines after it are still applied.
        if (eq == std::string::npos || eq == 0) {
          ok = false;
          continue;
        }
        // applySetting stands left of && so that it runs even after an earlier line has failed.
        ok = applySetting(settings_, line.substr(0, eq), line.substr(eq + 1)) && ok;
      }
      events_.reply(ok ? "203 OK SETTINGS RECEIVED\n" : "303 ERROR INVALID PARAMETER OR VALUE\n");
      break;
    }
    case CommandKind::Audio: {
      bool server = false;
      for (const std::string& line : c.body)
        if (line == "audio_output_method=server") server = true;
      events_.reply(server
                        ? std::string_view("203 OK AUDIO INITIALIZED\n")
                        : std::string_view("300-Mluvix sends its sound through the server only.\n"
                                           "300 MODULE ERROR\n"));
      break;
    }
    case CommandKind::LogLevel:
      events_.reply("203 OK LOGLEVEL SET\n");
      break;
    case CommandKind::Debug:
      events_.reply(c.line.find("OFF") != std::string::npos ? "200 OK DEBUGGING OFF\n"
                                                            : "200 OK DEBUGGING ON\n");
      break;
    case CommandKind::Speak:
    case CommandKind::Char:
    case CommandKind::Key:
    case CommandKind::SoundIcon:
      speak(c);
      break;
    case CommandKind::Stop:
    case CommandKind::Pause:
      // Silencing comes first, so audio still arriving from the sound thread is dropped while the
      // speaker stops. With no message being spoken the id is 0 and nothing is sent.
      if (const std::uint64_t id = events_.silenceCurrent())
        speaker_.stop(id, c.kind == CommandKind::Stop ? Ending::Stop : Ending::Pause);
      break;
    case CommandKind::Unknown:
      events_.reply("300 ERR UNKNOWN COMMAND\n");
      break;
  }
}

// Refusals that depend on the command come before accept(), because accept() already tells the
// server "200 OK SPEAKING" and holds the channel until finish().
void Module::speak(const Command& c) {
  if (c.body.empty() || !speaker_.started()) {
    events_.reply("301 ERROR CANT SPEAK\n");
    return;
  }
  if (c.kind != CommandKind::Speak && c.body.size() > 1) {
    events_.reply("305 DATA MORE THAN ONE LINE\n");
    return;
  }
  std::vector<SpeechPiece> pieces;
  switch (c.kind) {
    case CommandKind::Speak: {
      std::string text;
      for (std::size_t i = 0; i < c.body.size(); ++i) {
        if (i) text += '\n';
        text += c.body[i];
      }
      pieces = parseSsml(text);
      // Spelling is applied after parsing, piece by piece, so markup is never spelled out and the
      // pieces keep their other fields.
      if (settings_.spelling)
        for (SpeechPiece& piece : pieces)
          piece.text = platform::text::toUtf8(spelledText(piece.text));
      break;
    }
    case CommandKind::Char:
      pieces.push_back({platform::text::toUtf8(spokenCharacter(c.body[0])), {}, false});
      break;
    case CommandKind::Key:
      pieces.push_back({platform::text::toUtf8(spokenKey(c.body[0])), {}, false});
      break;
    default:  // a sound icon: the server plays its own icons; this message is silent
      pieces.push_back({});
      break;
  }
  // On success accept() has sent the reply itself. It returns 0 until the previous message's last
  // event is out: for one taken at 0 ms and stopped at 5 ms, the 703 goes out no sooner than 20
  // ms.
  const std::uint64_t id = events_.accept();
  if (id == 0) {
    events_.reply("301 ERROR CANT SPEAK\n");
    return;
  }
  speaker_.speak(id, std::move(pieces), settings_);
}

// The channel is declared before the module, so it is destroyed after it and still exists while
// the module's destructor shuts the speaker down.
int runModule(int in, int out, const ModuleConfig& config) {
  EventChannel events([out](std::string_view bytes) { writeAll(out, bytes); });
  Module module(events, config);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of input and a read error both end the loop like a normal exit, with the speaker shut
    // down and 0 returned.
    if (n <= 0) break;
    if (!module.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) return 0;
  }
  module.close();
  return 0;
}

}  // namespace mluvix::speechd
