// SPDX-License-Identifier: GPL-3.0-or-later
// The module's pieces without the engine: the command reader, the audio event's escaping, the
// SSML reader, the Czech names of characters and keys, and the settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "integration/speechd/EventChannel.h"
#include "integration/speechd/Protocol.h"
#include "integration/speechd/Speaker.h"
#include "integration/speechd/SpokenKeys.h"
#include "integration/speechd/Ssml.h"
#include "integration/speechd/TimeScale.h"
#include "integration/speechd/VoiceSettings.h"
#include "platform/text/Text.h"

namespace {

using namespace mluvix::speechd;

// What the reader saw, one string per event: "start KIND" or "KIND|line|body1|body2".
std::vector<std::string> readAll(const std::vector<std::string_view>& pieces) {
  std::vector<std::string> seen;
  // The first callback hears that a block command has opened, the second gets the finished
  // command. Both append to the same list, so their relative order is tested too.
  CommandReader reader(CommandReader::Handler{
      [&](CommandKind k) { seen.push_back("start " + std::to_string(static_cast<int>(k))); },
      [&](const Command& c) {
        // The fields are joined with bars, which is unambiguous only while no test input has a bar
        // in its lines.
        std::string s = std::to_string(static_cast<int>(c.kind)) + "|" + c.line;
        for (const auto& b : c.body) s += "|" + b;
        if (c.truncated) s += "|(truncated)";
        seen.push_back(s);
      }});
  // One reader takes all the pieces, so whatever it holds of an unfinished line or block has to
  // survive from one feed to the next.
  for (auto p : pieces) reader.feed(p);
  return seen;
}

// The session mixes block commands, which end at a lone dot, with one-line commands and an unknown
// one. The body line with two leading dots shows how a line that itself starts with a dot is sent.
const std::string kSession =
    "INIT\nAUDIO\naudio_output_method=server\n.\nSET\nrate=20\nvoice=female1\n.\n"
    "SPEAK\n<speak>Dobrý den\n..tečka na začátku\n</speak>\n.\nSTOP\nCHAR\nč\n.\n"
    "LIST VOICES\nDEBUG ON /tmp/x\nFOO\nQUIT\n";

TEST(CommandReader, ReadsCommandsAndBlocksHoweverTheBytesAreSplit) {
  // The numbers are the enumerator values of CommandKind, so reordering that enum changes these
  // strings. Only block commands give a start event, and it comes before their body is read. The
  // doubled dot arrives as a single one and does not end the block.
  const std::vector<std::string> expected = {
      "0|INIT",
      "start 4",
      "4|AUDIO|audio_output_method=server",
      "start 3",
      "3|SET|rate=20|voice=female1",
      "start 6",
      "6|SPEAK|<speak>Dobrý den|.tečka na začátku|</speak>",
      "10|STOP",
      "start 7",
      "7|CHAR|č",
      "2|LIST VOICES",
      "12|DEBUG ON /tmp/x",
      "13|FOO",
      "1|QUIT",
  };
  EXPECT_EQ(readAll({kSession}), expected);
  // Every split point, and one byte at a time.
  for (std::size_t cut = 0; cut <= kSession.size(); ++cut) {
    // Taking substr of a view copies nothing, and the pieces stay valid because kSession outlives
    // them. The cuts at 0 and at the full size also feed an empty piece, and some cuts fall inside
    // a two-byte Czech letter.
    const std::string_view s = kSession;
    ASSERT_EQ(readAll({s.substr(0, cut), s.substr(cut)}), expected) << "split at " << cut;
  }
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < kSession.size(); ++i)
    bytes.push_back(std::string_view(kSession).substr(i, 1));
  EXPECT_EQ(readAll(bytes), expected);
}

TEST(CommandReader, KeepsLongBlocksAndLinesWithinItsLimits) {
  std::string big = "SPEAK\n";
  const std::string line(1000, 'a');
  // A line costs 1001 bytes with its line feed. The division drops less than one line, so the ten
  // extra lines put the block more than 9,000 bytes over the limit whatever its value.
  const std::size_t lines = CommandReader::kMaxBlockBytes / 1001 + 10;
  for (std::size_t i = 0; i < lines; ++i) big += line + "\n";
  big += ".\nSTOP\n";
  std::size_t bodyLines = 0;
  bool truncated = false;
  bool stopSeen = false;
  // The start callback is left empty although SPEAK opens a block, so the reader has to cope with
  // having none.
  CommandReader reader(CommandReader::Handler{{}, [&](const Command& c) {
                                                if (c.kind == CommandKind::Speak) {
                                                  bodyLines = c.body.size();
                                                  truncated = c.truncated;
                                                }
                                                if (c.kind == CommandKind::Stop) stopSeen = true;
                                              }});
  reader.feed(big);
  EXPECT_TRUE(truncated);
  // The two bounds say that the block was cut but not thrown away; how many lines remain is left
  // open.
  EXPECT_LT(bodyLines, lines);
  EXPECT_GT(bodyLines, 0u);
  EXPECT_TRUE(stopSeen);  // the stream goes on after the cut block

  // A line past the line limit is cut, and the next command is still read.
  std::string longLine(CommandReader::kMaxLineBytes + 5, 'x');
  // The long piece has no line feed, so the limit is passed before the end of the line is known.
  // The line feed that opens the second piece then ends the cut line.
  std::vector<std::string> seen = readAll({longLine, "\nQUIT\n"});
  ASSERT_EQ(seen.size(), 2u);
  // The prefix is the kind of an unknown command. The five bytes over the limit are dropped and
  // must not turn up as a command of their own, hence exactly two events.
  EXPECT_EQ(seen[0].size(), std::string("13|").size() + CommandReader::kMaxLineBytes);
  EXPECT_EQ(seen[1], "1|QUIT");
}

TEST(AudioEvent, EscapesLineFeedsAndTheEscapeByteAndCountsSamples) {
  // All 256 byte values and four more make 260 bytes, which is 130 samples of 16 bits, the count
  // the header must give.
  std::string samples;
  for (int i = 0; i < 256; ++i) samples += static_cast<char>(i);
  samples += "\n\x7d\n\x7d";
  const std::string event = audioEvent(samples.data(), samples.size(), 22050);
  const std::string head =
      "705-bits=16\n705-num_channels=1\n705-sample_rate=22050\n705-num_samples=130\n"
      "705-big_endian=0\n705-AUDIO";
  // The zero byte that parts the header from the sound is added as a character, since inside the
  // literal it would end the string.
  ASSERT_TRUE(event.starts_with(head + '\0'));
  const std::string tail = "\n705 AUDIO\n";
  ASSERT_TRUE(event.ends_with(tail));
  const std::string data =
      event.substr(head.size() + 1, event.size() - head.size() - 1 - tail.size());
  EXPECT_EQ(data.find('\n'), std::string::npos);
  EXPECT_EQ(unescapeAudio(data), samples);
  // An escaped byte takes two bytes instead of one, so 260 become 266. A larger figure would mean
  // that bytes are escaped without need.
  EXPECT_EQ(data.size(), samples.size() + 6);  // 0x0A and 0x7D, each three times
}

// The server loses a stop that comes while it is still finishing the previous one, so a
// message stopped as soon as it was taken reports its stop only after kEarliestStop, and once.
TEST(EventChannel, HoldsAStopThatComesJustAfterTheMessageWasTaken) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::pair<std::string, Clock::time_point>> written;
  // The list has no lock: the checks below rely on each event being written before the call that
  // causes it returns.
  EventChannel events([&](std::string_view s) { written.emplace_back(s, Clock::now()); });
  const std::uint64_t first = events.accept();
  const Clock::time_point taken = written.back().second;
  // Silencing returns the id of the message it hit, which the caller then needs to finish that
  // same message.
  EXPECT_EQ(events.silenceCurrent(), first);
  events.finish(first, Ending::Stop);
  ASSERT_EQ(written.size(), 3u);
  // The test never reports a beginning, yet 701 comes ahead of 703: a message stopped before any
  // sound still gets both events.
  EXPECT_EQ(written[1].first, "701 BEGIN\n");
  EXPECT_EQ(written[2].first, "703 STOP\n");
  // Only a lower bound is checked, so a slow machine cannot make this fail.
  EXPECT_GE(written[2].second - taken, EventChannel::kEarliestStop);
  events.finish(first, Ending::Stop);  // already ended: nothing more
  EXPECT_EQ(written.size(), 3u);

  const std::uint64_t second = events.accept();
  // A message accepted after a silenced one gets its own ending; the earlier silence does not
  // carry over.
  events.finish(second, Ending::End);
  EXPECT_EQ(written.back().first, "702 END\n");
}

TEST(Ssml, SpeaksTheTextAndSplitsItAtMarks) {
  struct Case {
    const char* ssml;
    std::vector<std::pair<std::string, std::string>> pieces;  // text, mark ("" = none)
  };
  // Tags such as speak, p and break leave a space, so words on either side do not run together,
  // while marks and comments leave nothing. Known entities are decoded; unknown ones and invalid
  // code points stay as written. An unfinished tag drops the rest of the text. A mark without a
  // name is ignored, but one with an empty name counts.
  const Case cases[] = {
      {"<speak>Dobrý den</speak>", {{" Dobrý den ", ""}}},
      {"<speak>Ahoj<mark name=\"__spd_id_0\"/> světe<mark name='b'/>.</speak>",
       {{" Ahoj", "__spd_id_0"}, {" světe", "b"}, {". ", ""}}},
      {"<mark name=\"a\"/><mark name=\"b\"/>x", {{"", "a"}, {"", "b"}, {"x", ""}}},
      {"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#268;&#x10D; &nbsp; &#0; &#xD800;",
       {{"a <b> & \"c\" 'd' Čč &nbsp; &#0; &#xD800;", ""}}},
      {"<speak><prosody rate=\"fast\">rychle</prosody><break time=\"1s\"/>pak</speak>",
       {{" rychle pak ", ""}}},
      {"<p>jedna</p><p>dvě</p>", {{" jedna  dvě ", ""}}},
      {"text <!-- <mark name=\"x\"/> --> dál", {{"text  dál", ""}}},
      {"před <nedokončená značka", {{"před ", ""}}},
      {"<mark name=\"a&amp;b\" /> <mark/>x<mark name=\"\"/>", {{"", "a&b"}, {" x", ""}, {"", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ssml);
    const auto pieces = parseSsml(c.ssml);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].text, c.pieces[i].first) << i;
      // Each mark closes a piece, and one piece without a mark always follows, even if empty.
      // hasMark is what tells it apart, since a real mark may have an empty name.
      const bool last = i + 1 == pieces.size();
      EXPECT_EQ(pieces[i].hasMark, !last) << i;
      if (!last) {
        EXPECT_EQ(pieces[i].mark, c.pieces[i].second) << i;
      }
    }
  }
}

TEST(EngineTexts, LongTextsAreCutToWhatTheQueueHoldsAtSpaces) {
  // The loop counts UTF-8 bytes, but the parts are measured in UTF-16 units. The phrase has 14
  // bytes and 12 units, so 5,000 repeats give 70,000 bytes and 60,000 units, enough for at least
  // two parts.
  std::string words;
  while (words.size() < 70000) words += "slovo číslo ";
  // With no space to cut at, the text must still be split to keep within the limit.
  std::string solid(70000, 'x');
  for (const std::string& text : {words, solid, std::string("krátký text"), std::string()}) {
    const auto parts = engineTexts(text);
    std::u16string joined;
    for (const auto& p : parts) {
      EXPECT_LE(p.size(), 30000u);
      joined += p;
    }
    // Joining the parts gives back the input exactly, so a cut neither drops nor doubles a
    // character.
    EXPECT_EQ(platform::text::toUtf8(joined), text);
    if (text == words) {
      // The space at a cut stays at the front of the following part. The first part has no cut
      // before it, so the check starts at 1.
      for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].front(), u' ');
    }
  }
}

TEST(SpokenKeys, CharactersAndKeysHaveTheirCzechNames) {
  using platform::text::toUtf8;
  // The flag picks the function, as the same input can be a key or a character. In a key name an
  // underscore parts the modifiers from the key, but it can also be the key: "shift__" is shift
  // and then an underscore. Names not in the table are spoken as they are.
  const struct {
    bool key;
    const char* in;
    const char* spoken;
  } cases[] = {
      {false, "a", "a"},
      {false, "A", "a "},
      {false, "á", "á s čárkou"},
      {false, "č", "čé"},
      {false, "ů", "ů s kroužkem"},
      {false, " ", "Mezera"},
      {false, "space", "Mezera"},
      {false, "?", "otazník"},
      {false, "€", "euro"},
      {false, "ж", "ж"},  // not in the table: spoken as itself
      {true, "a", "a"},
      {true, "shift_a", "šift a"},
      {true, "control_alt_delete", "kontrol alt dylít"},
      {true, "space", "Mezera"},
      {true, "underscore", "podtržení"},
      {true, "_", "podtržení"},
      {true, "shift__", "šift podtržení"},
      {true, "double-quote", "Uvozovky"},
      {true, "tab", "Tabulátor"},
      {true, "up", "šipka nahoru"},
      {true, "left", "šipka vlevo"},
      {true, "enter", "entr"},
      {true, "f12", "ef 12"},
      {true, "kp-5", "numerické pět"},
      {true, "kp-enter", "numerický entr"},
      {true, "shift_kp-enter", "šift numerický entr"},
      {true, "ř", "eř"},
      {true, "neznámá", "neznámá"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(toUtf8(c.key ? spokenKey(c.in) : spokenCharacter(c.in)), c.spoken);
  }
}

TEST(SpokenKeys, SpellingNamesEveryCharacter) {
  using platform::text::toUtf8;
  // The names are joined with spaces. The capital's name "a " already ends in one, which gives the
  // two spaces before "čé".
  EXPECT_EQ(toUtf8(spelledText("Ač 5")), "a  čé Mezera pět");
  EXPECT_EQ(toUtf8(spelledText("")), "");
}

TEST(VoiceSettings, MapTheServersRangesOntoTheEngines) {
  // The figures fit a tenth of the level with halves going to the even number: 5 gives 0.5 and so
  // 0, 15 gives 1.5 and so 2. Volume is centred on 10, so -15 gives 8.5 and so 8. Pitch has its
  // sign turned round.
  const struct {
    int level;
    int tempo, pitch, volume;
  } levels[] = {
      {-100, -10, 10, 0}, {-15, -2, 2, 8}, {0, 0, 0, 10},
      {5, 0, 0, 10},      {15, 2, -2, 12}, {100, 10, -10, 20},
  };
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    VoiceSettings s;
    const std::string v = std::to_string(l.level);
    ASSERT_TRUE(applySetting(s, "rate", v));
    ASSERT_TRUE(applySetting(s, "pitch", v));
    ASSERT_TRUE(applySetting(s, "volume", v));
    EXPECT_EQ(engineTempo(s), l.tempo);
    EXPECT_EQ(enginePitch(s), l.pitch);
    EXPECT_EQ(engineVolume(s), l.volume);
  }
  VoiceSettings s;
  for (const char* bad : {"101", "-101", "", "12x", "1.5", "NULL"}) {
    EXPECT_FALSE(applySetting(s, "rate", bad)) << bad;
  }
  // A refused value leaves the setting as it was, here at its default.
  EXPECT_EQ(s.rate, 0);
  EXPECT_TRUE(applySetting(s, "punctuation_mode", "all"));
  EXPECT_TRUE(applySetting(s, "spelling_mode", "on"));
  EXPECT_TRUE(s.spelling);
  EXPECT_TRUE(applySetting(s, "spelling_mode", "off"));
  EXPECT_FALSE(s.spelling);

  // A known synthesis voice name wins over the voice type, whatever its case. With "NULL" or an
  // unknown name the type decides, and with neither the result is Male. Types without a voice of
  // their own fall to a near one, such as male3 to Male2.
  const struct {
    const char* type;
    const char* name;
    const char* voice;
  } voices[] = {
      {"male1", "NULL", "Male"},       {"female1", "NULL", "Female"},
      {"female3", "NULL", "Female"},   {"child_female", "NULL", "Female"},
      {"child_male", "NULL", "Child"}, {"male2", "Female", "Female"},
      {"male2", "NULL", "Male2"},      {"male3", "NULL", "Male2"},
      {"female1", "CHILD", "Child"},   {"male1", "male2", "Male2"},
      {"female1", "male", "Male"},     {"female1", "bleaaaarg", "Female"},
      {"NULL", "NULL", "Male"},
  };
  for (const auto& v : voices) {
    VoiceSettings t;
    applySetting(t, "voice", v.type);
    applySetting(t, "synthesis_voice", v.name);
    EXPECT_EQ(engineVoice(t), v.voice) << v.type << " " << v.name;
  }
}

TEST(VoiceSettings, RateSpansAThirdToThreeTimesTheSpeedBeyondTheEnginesTempo) {
  // The speed grows by equal ratios, not equal steps: halfway to 3.0 is its square root, 1.732,
  // and halfway to 0.45 is 0.671.
  const struct {
    int rate;
    double speed;
  } rates[] = {{-100, 0.45}, {-50, 0.671}, {0, 1.0}, {50, 1.732}, {100, 3.0}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.rate);
    VoiceSettings s;
    ASSERT_TRUE(applySetting(s, "rate", std::to_string(r.rate)));
    EXPECT_NEAR(speechSpeed(s), r.speed, 0.001);
  }
  VoiceSettings s;
  // Compared exactly, because only a speed of 1 leaves the samples untouched.
  EXPECT_EQ(timeScaleSpeed(s), 1.0);  // rate 0: the engine's sound as it is
  // At the ends the engine's tempo does its part (1.36x, 0.77x) and the time-scaling the rest.
  applySetting(s, "rate", "100");
  // The two factors multiply to the whole speed, so the time-scaling is left with about 2.204 here
  // and 0.581 at the slow end. The TimeScale test below uses speeds close to these.
  EXPECT_NEAR(timeScaleSpeed(s), 3.0 / 1.361, 0.001);
  applySetting(s, "rate", "-100");
  EXPECT_NEAR(timeScaleSpeed(s), 0.45 / 0.774, 0.001);
  EXPECT_FALSE(silent(s));
  applySetting(s, "volume", "-100");
  EXPECT_TRUE(silent(s));
  // Silence belongs to the lowest level alone; one step above it the sound is sent again.
  applySetting(s, "volume", "-99");
  EXPECT_FALSE(silent(s));
}

// A voiced sound of one second (150 Hz with a formant-like overtone), in 0.1 s buffers.
std::vector<std::int16_t> scaled(TimeScale& scale, double speed, bool silence) {
  scale.configure(speed, silence);
  std::vector<std::int16_t> out;
  for (int buffer = 0; buffer < 10; ++buffer) {
    std::vector<std::int16_t> in(2205);
    for (std::size_t i = 0; i < in.size(); ++i) {
      // The time runs on from buffer to buffer, so the wave has no jump of its own at their edges.
      // Ten buffers of 2205 samples make 22,050, one second.
      const double t = (buffer * 2205.0 + static_cast<double>(i)) / 22050;
      in[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 150 * t) +
                                        3000 * std::sin(2 * M_PI * 750 * t));
    }
    scale.process(in.data(), in.size(), 22050, out);
  }
  // The scaler may hold back samples until it sees more input, so the flush has to follow the last
  // buffer, before the length is measured.
  scale.flush(out);
  return out;
}

// The overtone is too weak to add zero crossings, so there is one upward crossing in each 150 Hz
// cycle, about 150 a second. Dividing by the length lets outputs of different lengths be compared.
double crossingsPerSecond(const std::vector<std::int16_t>& x) {
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0) ++crossings;
  return crossings / (static_cast<double>(x.size()) / 22050);
}

TEST(TimeScale, ChangesTheLengthNotThePitchAndLeavesNoGaps) {
  TimeScale scale;
  const auto same = scaled(scale, 1.0, false);
  ASSERT_EQ(same.size(), 22050u);
  // At speed 1 the samples pass through unchanged, so one can be worked out again from the
  // formula.
  EXPECT_EQ(same[100], static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 150 * 100 / 22050.0) +
                                                 3000 * std::sin(2 * M_PI * 750 * 100 / 22050.0)));
  for (double speed : {2.2, 0.58}) {
    SCOPED_TRACE(speed);
    const auto out = scaled(scale, speed, false);
    // At 2.2 about 10,023 samples are due and at 0.58 about 38,017, each within 2 percent.
    EXPECT_NEAR(static_cast<double>(out.size()), 22050 / speed, 22050 / speed * 0.02);
    // No gap: every 5 ms of the output still carries the sound.
    for (std::size_t at = 0; at + 110 <= out.size(); at += 110) {
      int peak = 0;
      for (std::size_t i = at; i < at + 110; ++i) peak = std::max(peak, std::abs(out[i]));
      // The wave peaks at 11,000 about every 74 samples, counting both signs, so any 110 samples
      // of unbroken sound hold a peak well above 5000.
      ASSERT_GT(peak, 5000) << "at " << at;
    }
    // The same pitch: as many upward zero crossings a second as the sound had.
    EXPECT_NEAR(crossingsPerSecond(out), crossingsPerSecond(same), crossingsPerSecond(same) * 0.05);
  }
  const auto quiet = scaled(scale, 2.2, true);
  EXPECT_NEAR(static_cast<double>(quiet.size()), 22050 / 2.2, 22050 / 2.2 * 0.02);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](std::int16_t v) { return v == 0; }));
  // Silence has to work at speed 1 too, where the samples would otherwise pass through as they
  // are.
  const auto quietSame = scaled(scale, 1.0, true);
  EXPECT_EQ(quietSame.size(), 22050u);
  EXPECT_TRUE(
      std::all_of(quietSame.begin(), quietSame.end(), [](std::int16_t v) { return v == 0; }));
}

}  // namespace
