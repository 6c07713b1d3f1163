// SPDX-License-Identifier: GPL-3.0-or-later
// The module as the server drives it, with the real engine and its default voices: commands in
// through Module::feed, replies and events out through an event channel that keeps them. The
// sound goes out at real-time pace, as it would to a server. The engine starts once in a
// process, so each test runs in a process of its own (as ctest runs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integration/speechd/Module.h"

namespace {

using namespace mluvix::speechd;
using namespace std::chrono_literals;

// Everything the module wrote, with the sound of each 705 event replaced by "705 AUDIO n"
// (n bytes after unescaping), so that a test can read the order of events as lines.
class Recorder {
 public:
  void write(std::string_view bytes) {
    std::lock_guard lock(mu_);
    raw_.append(bytes);
    cv_.notify_all();
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mu_);
    return split(raw_);
  }

  // Waits until `count` lines equal to `line` have been written, at most `limit`.
  bool waitFor(const std::string& line, std::chrono::milliseconds limit = 20s,
               std::size_t count = 1) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] {
      const auto all = split(raw_);
      return static_cast<std::size_t>(std::count(all.begin(), all.end(), line)) >= count;
    });
  }

  std::size_t count(const std::string& line) {
    const auto all = lines();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
  }

  // The sound of every 705 event so far, unescaped, in order.
  std::vector<std::string> audio() {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    for (std::size_t i = raw_.find("705-AUDIO"); i != std::string::npos;
         i = raw_.find("705-AUDIO", i + 1)) {
      const std::size_t end = raw_.find('\n', i + 10);
      if (end == std::string::npos) break;
      out.push_back(unescapeAudio(std::string_view(raw_).substr(i + 10, end - i - 10)));
    }
    return out;
  }

  std::size_t audioBytes() {
    std::size_t total = 0;
    for (const auto& l : lines())
      if (l.starts_with("705 AUDIO ")) total += std::stoul(l.substr(10));
    return total;
  }

 private:
  static std::vector<std::string> split(const std::string& raw) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < raw.size()) {
      if (raw.compare(i, 10, "705-AUDIO\0", 10) == 0) {
        const std::size_t end = raw.find('\n', i + 10);
        if (end == std::string::npos) break;
        const std::size_t data =
            unescapeAudio(std::string_view(raw).substr(i + 10, end - i - 10)).size();
        const std::size_t close = raw.find('\n', end + 1);
        if (close == std::string::npos) break;
        out.push_back("705 AUDIO " + std::to_string(data));
        i = close + 1;
        continue;
      }
      const std::size_t end = raw.find('\n', i);
      if (end == std::string::npos) break;
      std::string line = raw.substr(i, end - i);
      if (!line.starts_with("705-")) out.push_back(line);
      i = end + 1;
    }
    return out;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::string raw_;
};

class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest() : events_([this](std::string_view b) { out_.write(b); }), module_(events_, {}) {}
  ~ModuleTest() override { module_.close(); }

  void send(const std::string& bytes) { module_.feed(bytes); }
  void start() {
    send("INIT\nAUDIO\naudio_output_method=server\n.\n");
    ASSERT_TRUE(out_.waitFor("299 OK LOADED SUCCESSFULLY", 5s)) << dump();
  }
  std::string dump() {
    std::string s;
    for (const auto& l : out_.lines()) s += l + "\n";
    return s;
  }
  // The lines from the last "200 OK SPEAKING" on, with the runs of audio events joined into
  // one "audio" line each.
  std::vector<std::string> eventsOfMessage() {
    std::vector<std::string> out;
    for (const auto& l : out_.lines()) {
      if (l == "200 OK SPEAKING") out.clear();
      if (out.empty() && l != "200 OK SPEAKING") continue;
      const std::string shown = l.starts_with("705 AUDIO") ? "audio" : l;
      if (shown == "audio" && out.back() == "audio") continue;
      out.push_back(shown);
    }
    return out;
  }

  Recorder out_;
  EventChannel events_;
  Module module_;
};

TEST_F(ModuleTest, AnswersTheServersSetUpCommands) {
  send("LIST VOICES\n");
  send("SPEAK\nahoj\n.\n");  // before INIT: there is no engine to speak with
  start();
  send("AUDIO\naudio_output_method=pulse\n.\n");
  send(
      "SET\nrate=20\npitch=-10\nvolume=0\nvoice=female1\nlanguage=cs\nsynthesis_voice=NULL\n"
      "punctuation_mode=none\n.\n");
  send("SET\nrate=200\n.\n");
  send("SET\nrate\n.\n");
  send("LOGLEVEL\nlog_level=3\n.\n");
  send("DEBUG OFF \n");
  send("HELLO\n");
  send("QUIT\n");
  ASSERT_TRUE(out_.waitFor("210 OK QUIT", 5s));
  EXPECT_EQ(out_.lines(), (std::vector<std::string>{
                              "200-Male\tcs\tMALE1",
                              "200-Male2\tcs\tMALE2",
                              "200-Female\tcs\tFEMALE1",
                              "200-Child\tcs\tCHILD_MALE",
                              "200-Male\tsk\tMALE1",
                              "200-Male2\tsk\tMALE2",
                              "200-Female\tsk\tFEMALE1",
                              "200-Child\tsk\tCHILD_MALE",
                              "200 OK VOICE LIST SENT",
                              "202 OK RECEIVING MESSAGE",
                              "301 ERROR CANT SPEAK",
                              "299-Mluvix is ready.",
                              "299 OK LOADED SUCCESSFULLY",
                              "207 OK RECEIVING AUDIO SETTINGS",
                              "203 OK AUDIO INITIALIZED",
                              "207 OK RECEIVING AUDIO SETTINGS",
                              "300-Mluvix sends its sound through the server only.",
                              "300 MODULE ERROR",
                              "203 OK RECEIVING SETTINGS",
                              "203 OK SETTINGS RECEIVED",
                              "203 OK RECEIVING SETTINGS",
                              "303 ERROR INVALID PARAMETER OR VALUE",
                              "203 OK RECEIVING SETTINGS",
                              "303 ERROR INVALID PARAMETER OR VALUE",
                              "207 OK RECEIVING LOGLEVEL SETTINGS",
                              "203 OK LOGLEVEL SET",
                              "200 OK DEBUGGING OFF",
                              "300 ERR UNKNOWN COMMAND",
                              "210 OK QUIT",
                          }))
      << dump();
  // After QUIT nothing more is read.
  EXPECT_FALSE(module_.feed("LIST VOICES\n"));
}

// A voice that cannot speak Czech fails INIT with its name and the reason.
TEST_F(ModuleTest, InitFailsForAnUnusableVoice) {
  const std::string base = ::testing::TempDir() + "mluvix-empty-voice";
  for (const char* extension : {".idx", ".vce"})
    std::fclose(std::fopen((base + extension).c_str(), "w"));
  ::setenv("MLUVIX_VOICE", base.c_str(), 1);  // this test runs in a process of its own
  send("INIT\n");
  ASSERT_TRUE(out_.waitFor("399 ERROR CANT INIT MODULE", 5s)) << dump();
  EXPECT_EQ(out_.lines().front(),
            "399-cannot speak with voice " + base + ": the voice has no units")
      << dump();
}

TEST_F(ModuleTest, SpeaksAndReportsMarksBetweenTheirSounds) {
  start();
  send(
      "SPEAK\n<speak>Dobrý den,<mark name=\"__spd_id_0\"/> jak se máte?<mark name=\"b\"/>"
      "</speak>\n.\n");
  ASSERT_TRUE(out_.waitFor("702 END")) << dump();
  EXPECT_EQ(
      eventsOfMessage(),
      (std::vector<std::string>{"200 OK SPEAKING", "701 BEGIN", "audio", "700-__spd_id_0",
                                "700 INDEX MARK", "audio", "700-b", "700 INDEX MARK", "702 END"}))
      << dump();
  // About two seconds of 16-bit sound at 22,050 samples a second.
  EXPECT_GT(out_.audioBytes(), 44100u);
}

TEST_F(ModuleTest, MessagesWithoutSoundStillBeginAndEnd) {
  start();
  const struct {
    const char* ssml;
    std::vector<std::string> events;
  } cases[] = {
      {"<speak> </speak>", {"200 OK SPEAKING", "701 BEGIN", "702 END"}},
      {"<speak><mark name=\"only\"/>.,?</speak>",
       {"200 OK SPEAKING", "701 BEGIN", "700-only", "700 INDEX MARK", "702 END"}},
  };
  std::size_t ends = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ssml);
    send(std::string("SPEAK\n") + c.ssml + "\n.\n");
    ASSERT_TRUE(out_.waitFor("702 END", 5s, ++ends)) << dump();
    EXPECT_EQ(eventsOfMessage(), c.events) << dump();
  }
}

TEST_F(ModuleTest, StopEndsTheMessageAndNoSoundFollows) {
  start();
  std::string longText = "<speak>";
  for (int i = 0; i < 20; ++i) longText += "Toto je dlouhá věta, kterou modul nestihne dočíst. ";
  longText += "</speak>";
  send("SPEAK\n" + longText + "\n.\n");
  ASSERT_TRUE(out_.waitFor("701 BEGIN", 5s)) << dump();
  std::this_thread::sleep_for(300ms);
  // How soon the stop event comes is measured by the benchmark (bench/speechd).
  send("STOP\n");
  ASSERT_TRUE(out_.waitFor("703 STOP", 5s)) << dump();
  const std::size_t heard = out_.audioBytes();
  std::this_thread::sleep_for(400ms);
  const auto events = eventsOfMessage();
  EXPECT_EQ(events.back(), "703 STOP") << dump();
  EXPECT_EQ(out_.audioBytes(), heard);
  // Well short of the whole text (about a minute of speech).
  EXPECT_LT(heard, 44100u * 5);

  // The next message is spoken whole, and a PAUSE ends one with the pause event.
  send("CHAR\nč\n.\n");
  ASSERT_TRUE(out_.waitFor("702 END", 5s)) << dump();
  EXPECT_EQ(eventsOfMessage().back(), "702 END");
  send("SPEAK\n" + longText + "\n.\n");
  std::this_thread::sleep_for(200ms);
  send("PAUSE\n");
  ASSERT_TRUE(out_.waitFor("704 PAUSE", 2s)) << dump();
}

TEST_F(ModuleTest, CharactersAndKeysAreSpokenAndMustBeOneLine) {
  start();
  std::size_t ends = 0;
  for (const char* message : {"CHAR\ná\n.\n", "KEY\nshift_a\n.\n", "CHAR\nspace\n.\n"}) {
    SCOPED_TRACE(message);
    const std::size_t before = out_.audioBytes();
    send(message);
    ASSERT_TRUE(out_.waitFor("702 END", 5s, ++ends)) << dump();
    EXPECT_GT(out_.audioBytes(), before + 2000) << dump();
  }
  // Spelling mode: a message is spoken letter by letter, which takes longer than the word.
  std::size_t before = out_.audioBytes();
  send("SPEAK\n<speak>pes</speak>\n.\n");
  ASSERT_TRUE(out_.waitFor("702 END", 5s, ++ends)) << dump();
  const std::size_t word = out_.audioBytes() - before;
  send("SET\nspelling_mode=on\n.\n");
  before = out_.audioBytes();
  send("SPEAK\n<speak>pes</speak>\n.\n");
  ASSERT_TRUE(out_.waitFor("702 END", 5s, ++ends)) << dump();
  EXPECT_GT(out_.audioBytes() - before, word * 3 / 2);

  send("CHAR\na\nb\n.\n");
  ASSERT_TRUE(out_.waitFor("305 DATA MORE THAN ONE LINE", 2s)) << dump();
}

// Rate +100 and -100 speak the same message in a third and in more than twice its time (the
// speed figures are in bench/speechd); volume -100 sends silence of the same length.
TEST_F(ModuleTest, RateScalesTheSpeedAndVolumeMinus100IsSilence) {
  start();
  const std::string message = "SPEAK\n<speak>Dobrý den, jak se dnes máte?</speak>\n.\n";
  std::size_t ends = 0;
  const auto say = [&](const std::string& settings) {
    send("SET\n" + settings + "\n.\n");
    const std::size_t before = out_.audio().size();
    send(message);
    EXPECT_TRUE(out_.waitFor("702 END", 20s, ++ends)) << dump();
    const auto all = out_.audio();
    std::string sound;
    for (std::size_t i = before; i < all.size(); ++i) sound += all[i];
    return sound;
  };
  const std::string normal = say("rate=0\nvolume=0");
  const std::string fast = say("rate=100");
  const std::string slow = say("rate=-100");
  const std::string quiet = say("rate=0\nvolume=-100");
  ASSERT_GT(normal.size(), 44100u);
  EXPECT_GT(static_cast<double>(normal.size()) / static_cast<double>(fast.size()), 2.5);
  EXPECT_GT(static_cast<double>(slow.size()) / static_cast<double>(normal.size()), 2.0);
  EXPECT_EQ(quiet.size(), normal.size());
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](char c) { return c == 0; }));
  EXPECT_FALSE(std::all_of(fast.begin(), fast.end(), [](char c) { return c == 0; }));
}

}  // namespace
