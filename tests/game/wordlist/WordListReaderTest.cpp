// SPDX-License-Identifier: GPL-3.0-or-later
// The word-list reader as a table of small files: entry lines, the options, where reading
// stops, line ends and the two encodings.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"

using hadanka::ReadWordList;
using hadanka::WordListContents;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // UTF-8 question, word

// One file's raw bytes and what ReadWordList must make of them. The bytes are a std::string
// because some rows hold Windows-1250 or broken UTF-8.
struct Case {
  const char* name;
  std::string bytes;
  Entries entries;
  bool mix = false;
  bool english = false;
  // Empty when no time line was accepted, which is not the same as a list that sets 00:00:00.
  std::optional<std::string> time = std::nullopt;  // the "00:MM:SS" the list sets
  int messages = 0;
};

Entries EntriesOf(const WordListContents& list) {
  Entries out;
  for (const auto& e : list.entries)
    out.emplace_back(e.question.toStdString(), e.word.toStdString());
  return out;
}

// Compares with EXPECT, so that one wrong result does not hide the others; the trace names the row
// that failed.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const WordListContents list = ReadWordList(c.bytes);
  EXPECT_EQ(EntriesOf(list), c.entries);
  EXPECT_EQ(list.mix, c.mix);
  EXPECT_EQ(list.english, c.english);
  EXPECT_EQ(
      list.timeSetting ? std::optional<std::string>(list.timeSetting->toStdString()) : std::nullopt,
      c.time);
  EXPECT_EQ(list.timeMessages, c.messages);
}

// Cases with no options; O(...) below adds them.
Case E(const char* name, std::string bytes, Entries entries) {
  // The members left out take their defaults from Case, so these rows also require mix and english
  // false, no time and no messages.
  return {name, std::move(bytes), std::move(entries)};
}
struct Opts {
  bool mix = false, english = false;
  std::optional<std::string> time = std::nullopt;
  int messages = 0;
};
Case O(const char* name, std::string bytes, Entries entries, Opts o) {
  return {name, std::move(bytes), std::move(entries), o.mix, o.english, o.time, o.messages};
}

// The first semicolon divides the line: otázka;slo;vo gives the word SLO;VO. Spaces are trimmed
// from the word but not from the question, and an empty question or word still makes an entry.
TEST(WordListReader, EntryLines) {
  const Case cases[] = {
      E("spaces around the word", "Které zvíře mňouká ;  kočka  \n",
        {{"Které zvíře mňouká ", "KOČKA"}}),
      E("two semicolons", "otázka;slo;vo\n", {{"otázka", "SLO;VO"}}),
      E("leading semicolon: empty question", ";pes\nkdo;kráva\n", {{"", "PES"}, {"kdo", "KRÁVA"}}),
      E("trailing semicolon: empty word", "kdo štěká;\n", {{"kdo štěká", ""}}),
      E("space inside the word", "ovoce v hroznech;hroznové víno\n",
        {{"ovoce v hroznech", "HROZNOVÉ VÍNO"}}),
      E("every Czech letter upper-cased", "a;ěščřžýáíéúůďťň\n", {{"a", "ĚŠČŘŽÝÁÍÉÚŮĎŤŇ"}}),
      E("only spaces are trimmed, not tabs", "a;\tpes\n", {{"a", "\tPES"}}),
      E("empty file", "", {}),
  };
  for (const Case& c : cases) Check(c);
}

// A time line is *t, a third character that is not checked, two digits, a colon and two digits,
// with minutes and seconds up to 59. So *t 59:59 gives 00:59:59, while *t:75:00 adds one message
// and leaves an earlier good time in force. Options are matched exactly, letter case included.
TEST(WordListReader, Options) {
  const Case cases[] = {
      O("options anywhere", "*mix\na;b\n*english\nc;d\n*t:05:00\n", {{"a", "B"}, {"c", "D"}},
        {.mix = true, .english = true, .time = "00:05:00"}),
      O("a wrong *t: message, reading goes on", "*t:5:00\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("a longer *t", "*t:05:000\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("*t alone", "*t\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("75 minutes", "*t:75:00\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("60 seconds", "*t:01:60\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("a letter among the digits", "*t:0x:30\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("no colon between minutes and seconds", "*t:05-00\na;b\n", {{"a", "B"}}, {.messages = 1}),
      O("the third character is not looked at", "*t 59:59\n", {}, {.time = "00:59:59"}),
      O("a wrong *t keeps the earlier one", "*t:02:30\n*t:7:00\na;b\n", {{"a", "B"}},
        {.time = "00:02:30", .messages = 1}),
      O("the last good *t wins", "*t:02:30\n*t:00:45\n", {}, {.time = "00:00:45"}),
      O("two wrong *t lines, two messages", "*t:1\n*t:2\n", {}, {.messages = 2}),
      E("capital T is ignored", "*T:05:00\na;b\n", {{"a", "B"}}),
      E("other spellings of the options are ignored", "*MIX\n*English\n*mix \n", {}),
      E("unknown option ignored", "*poznámka pro učitele\na;b\n", {{"a", "B"}}),
      E("a space before *mix is an entry line without ;", "a;b\n *mix\nc;d\n", {{"a", "B"}}),
  };
  for (const Case& c : cases) Check(c);
}

TEST(WordListReader, WhereReadingStops) {
  const Case cases[] = {
      E("a blank line stops it, later options unread", "a;b\n\nc;d\n*mix\n", {{"a", "B"}}),
      E("a line without ; stops it", "a;b\nbez středníku\nc;d\n", {{"a", "B"}}),
      E("a final line break makes no blank line", "a;b\nc;d\n", {{"a", "B"}, {"c", "D"}}),
      E("no final line break", "a;b\nc;d", {{"a", "B"}, {"c", "D"}}),
  };
  for (const Case& c : cases) Check(c);
}

TEST(WordListReader, AtMost501Entries) {
  std::string bytes;
  Entries first501;
  for (int i = 0; i < 501; ++i) {
    bytes += "q" + std::to_string(i) + ";w" + std::to_string(i) + "\r\n";
    first501.emplace_back("q" + std::to_string(i), "W" + std::to_string(i));
  }
  // An option between the 501st entry and the one after it is still read; one after the
  // 502nd entry line is not.
  Check(E("exactly 501", bytes, first501));
  // A full list does not end the reading by itself: the limit takes effect at the next entry line,
  // so *english still counts here.
  Check(O("501 then an option", bytes + "*english\n", first501, {.english = true}));
  // q501 is the 502nd entry, because the numbers start at 0. It is dropped and reading ends there,
  // so the *mix below it must leave mix false.
  Check(O("502 and more", bytes + "*english\nq501;w501\n*mix\nq502;w502\n", first501,
          {.english = true}));
}

// CR LF has to count as one line end. Taken as two, it would put a blank line after the first line
// of such a file and stop the reading there.
TEST(WordListReader, LineEnds) {
  const Entries two{{"a", "B"}, {"c", "D"}};
  const Case cases[] = {
      O("CR LF", "*mix\r\na;b\r\nc;d\r\n", two, {.mix = true}),
      O("LF", "*mix\na;b\nc;d\n", two, {.mix = true}),
      O("CR", "*mix\ra;b\rc;d\r", two, {.mix = true}),
      O("mixed", "*mix\r\na;b\rc;d\n", two, {.mix = true}),
      E("CR LF blank line stops", "a;b\r\n\r\nc;d\r\n", {{"a", "B"}}),
      E("LF CR is two line ends: a blank line", "a;b\n\rc;d\n", {{"a", "B"}}),
  };
  for (const Case& c : cases) Check(c);
}

// The same letter arrives as different bytes: ň is F2 in Windows-1250 and two bytes in UTF-8. The
// reader is given nothing but the bytes to tell them apart.
TEST(WordListReader, Encodings) {
  const Case cases[] = {
      E("UTF-8", "Kdo mňouká;kočka\n", {{"Kdo mňouká", "KOČKA"}}),
      O("UTF-8 with a byte-order mark", "\xEF\xBB\xBF*mix\nKdo mňouká;kočka\n",
        {{"Kdo mňouká", "KOČKA"}}, {.mix = true}),
      // "Kdo mňouká;kočka" and "a;ěšž" in Windows-1250.
      E("Windows-1250", "Kdo m\xF2ouk\xE1;ko\xE8ka\r\na;\xEC\x9A\x9E\r\n",
        {{"Kdo mňouká", "KOČKA"}, {"a", "ĚŠŽ"}}),
      E("plain ASCII", "a;b\n", {{"a", "B"}}),
  };
  for (const Case& c : cases) Check(c);
}

// A byte-order mark is never part of a question or a word, wherever an editor left it.
TEST(WordListReader, ByteOrderMarksInsideLinesAreDropped) {
  // The mark has to go before spaces are trimmed and before the line is tested for an option.
  // Otherwise kočka would keep the space next to the mark, and the pasted *mix would stop the
  // reading as a line without a semicolon. The literal in the third row is split because \xBFa
  // would be read as one hex escape.
  const Case cases[] = {
      E("before the word", "otázka;\xEF\xBB\xBF kočka\n", {{"otázka", "KOČKA"}}),
      E("after the word", "otázka;kočka \xEF\xBB\xBF\n", {{"otázka", "KOČKA"}}),
      E("in the question",
        "\xEF\xBB\xBF"
        "a;b\nc\xEF\xBB\xBF;d\n",
        {{"a", "B"}, {"c", "D"}}),
      O("before an option of a second file pasted in", "a;b\n\xEF\xBB\xBF*mix\n", {{"a", "B"}},
        {.mix = true}),
  };
  for (const Case& c : cases) Check(c);
}

// A file that is UTF-8 but for a stray byte is read as UTF-8; a real Windows-1250 file is
// still Windows-1250.
TEST(WordListReader, MostlyUtf8) {
  // The encoding is chosen once for the whole file. In the first row the stray F2 becomes U+FFFD
  // and costs one letter. In the second, C5 A1 would be š in UTF-8 but comes out as Ĺˇ, since the
  // file as a whole is taken as Windows-1250.
  const Case cases[] = {
      E("one bad byte among UTF-8 lines", "Kdo štěká;pes\nKdo m\xF2ouká;kočka\nBučí;kráva\n",
        {{"Kdo štěká", "PES"}, {"Kdo m\uFFFDouká", "KOČKA"}, {"Bučí", "KRÁVA"}}),
      E("Windows-1250 with one line that happens to be UTF-8",
        "\xC8\xE1p;\xE8\xE1p\r\nKdo m\xF2ouk\xE1;ko\xE8ka\r\n\xC5\xA1;b\r\n",
        {{"Čáp", "ČÁP"}, {"Kdo mňouká", "KOČKA"}, {"Ĺˇ", "B"}}),
  };
  for (const Case& c : cases) Check(c);
}

// The problems as data: kind and line, in file order, for a teacher's check as for the game.
TEST(WordListReader, Problems) {
  using K = hadanka::ListProblemKind;
  using P = std::vector<hadanka::ListProblem>;
  std::string many;
  for (int i = 0; i < 600; ++i) many += "q;w\n";
  const std::string longWord = "a;" + std::string(30, 'x') + "\n";
  const std::pair<std::string, P> cases[] = {
      {"a;b\nc;d\n", {}},
      {"a;b\n\n\n", {}},  // blank lines at the end lose nothing
      {"", {{K::NoEntries, 0}}},
      {"*mix\nslovo\n", {{K::NoEntries, 0}}},
      {"a;b\n*t:1:00\nc;d\n*t:00:00\n*tx\n", {{K::BadTime, 2}, {K::BadTime, 5}}},
      {"a;b\nx\xF2y;z\n\xC4\x8D\xC5\xA1;d\n", {{K::DamagedText, 2}}},
      {"a;b\nbez\nc;d\n", {{K::StoppedReading, 2}}},
      {many, {{K::TooManyEntries, 502}}},
      {"q;w\n" + longWord, {{K::WordTooLong, 2}}},
  };
  for (const auto& [bytes, problems] : cases) {
    SCOPED_TRACE(bytes.substr(0, 40));
    EXPECT_EQ(ReadWordList(bytes).problems, problems);
  }
  // A word that is too long is cut, not dropped: the entry stays, with kMaxWordLetters letters.
  const WordListContents cut = ReadWordList(longWord);
  ASSERT_EQ(cut.entries.size(), 1u);
  EXPECT_EQ(cut.entries[0].word, QString(hadanka::kMaxWordLetters, u'X'));
}

// Many damaged lines make one sentence, not one each; so do bad time lines.
TEST(WordListReader, ProblemsMessage) {
  using K = hadanka::ListProblemKind;
  const QString name = QStringLiteral("ovoce");
  std::vector<hadanka::ListProblem> problems{{K::DamagedText, 3}};
  EXPECT_EQ(hadanka::ProblemsMessage(problems, name),
            QStringLiteral("V seznamu ovoce je na řádku 3 poškozený text."));
  // The two kinds are interleaved, yet each must give one sentence. Of the seven damaged lines the
  // first five are named, and 20 and 21 are covered by "a dalších".
  problems.push_back({K::WordTooLong, 4});
  for (int line : {5, 8, 9, 12, 20, 21}) problems.push_back({K::DamagedText, line});
  problems.push_back({K::WordTooLong, 30});
  EXPECT_EQ(hadanka::ProblemsMessage(problems, name),
            QStringLiteral("V seznamu ovoce je poškozený text na řádcích 3, 5, 8, 9, 12 a "
                           "dalších. V seznamu ovoce jsou na řádcích 4 a 30 slova delší než 26 "
                           "písmen, hra je zkrátí."));
  EXPECT_EQ(hadanka::ProblemsMessage({{K::BadTime, 2}, {K::BadTime, 7}}, name),
            QStringLiteral("V seznamu ovoce je na řádcích 2 a 7 špatný zápis času, má být "
                           "*t:00:00."));
  EXPECT_EQ(hadanka::ProblemsMessage({}, name), QString());
}

TEST(WordListReader, ProblemTexts) {
  using K = hadanka::ListProblemKind;
  const QString name = QStringLiteral("ovoce");
  EXPECT_EQ(hadanka::ProblemText({K::BadTime, 3}, name),
            QStringLiteral("V seznamu ovoce je na řádku 3 špatný zápis času, má být *t:00:00."));
  EXPECT_EQ(hadanka::ProblemText({K::WordTooLong, 4}, name),
            QStringLiteral("V seznamu ovoce je na řádku 4 slovo delší než 26 písmen, hra ho "
                           "zkrátí."));
}

TEST(WordListReader, SettingSeconds) {
  // The parts are added up: 00:02:30 is 2 * 60 + 30 = 150. A part that is not a number counts as 0
  // and the others still count, so 00:x5:10 gives 10.
  const std::pair<const char*, qint64> cases[] = {
      {"00:00:00", 0},    {"00:05:00", 300}, {"00:02:30", 150}, {"00:59:59", 3599},
      {"01:00:00", 3600}, {"", 0},           {"00:x5:10", 10},
  };
  for (const auto& [setting, seconds] : cases)
    EXPECT_EQ(hadanka::SettingSeconds(QString::fromUtf8(setting)), seconds) << setting;
}

// The game's folder comes first, then the user's own folder, which is left out when it is
// the same folder.
TEST(WordListReader, Folders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The variable and the game folder outlive this test, so later tests would see the temporary
  // paths if they were left as set here.
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/share"));
  hadanka::SetGameFolder(dir.path() + "/game");
  EXPECT_EQ(hadanka::WordListFolders(),
            (QStringList{dir.path() + "/game", dir.path() + "/share/hadanka"}));
  // The slash at the end must not make this a second folder: one path is expected, without the
  // slash.
  hadanka::SetGameFolder(dir.path() + "/share/hadanka/");
  EXPECT_EQ(hadanka::WordListFolders(), (QStringList{dir.path() + "/share/hadanka"}));
  hadanka::SetGameFolder(QString());
  qputenv("XDG_DATA_HOME", oldHome);
  EXPECT_FALSE(QDir(dir.path() + "/share/hadanka").exists());  // nothing was created
}

}  // namespace

// UTF-16 in either byte order, with or without its byte-order mark, reads as its UTF-8 twin.
TEST(WordListReader, Utf16IsRead) {
  const QString text = QStringLiteral("*rady\r\nKdo štěká;pes\r\nKdo mňouká; kočka \r\n");
  const hadanka::WordListContents utf8 = hadanka::ReadWordList(text.toStdString());
  // Without the mark the byte order has to be found from the text itself.
  for (bool bigEndian : {false, true})
    for (bool bom : {false, true}) {
      std::string bytes;
      if (bom) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
      for (QChar c : text) {
        // Splits one UTF-16 unit: š is U+0161, so hi is 01 and lo is 61.
        const char lo = static_cast<char>(c.unicode() & 0xFF),
                   hi = static_cast<char>(c.unicode() >> 8);
        // The braces build a string of exactly two characters, so the zero high byte of an ASCII
        // letter is kept.
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
      }
      SCOPED_TRACE(std::to_string(bigEndian) + std::to_string(bom));
      const hadanka::WordListContents list = hadanka::ReadWordList(bytes);
      EXPECT_EQ(list.entries, utf8.entries);
      EXPECT_TRUE(list.spellingHints);
      EXPECT_TRUE(list.problems.empty());
      EXPECT_EQ(list.encoding, hadanka::ListEncoding::Utf16);
    }
}

// Every line of a file is a record of the grammar, also the lines after reading stopped.
TEST(WordListReader, LineRecords) {
  using K = hadanka::ListLineKind;
  // Eight lines give eight records; the last line break adds none. The blank line stops the
  // reading, so c;d is NotRead although it has the form of an entry.
  const hadanka::ListLines lines =
      hadanka::ReadListLines("*mix\n*rady\n*t:01:30\n*t:1\n*x\na; b \n\nc;d\n");
  std::vector<K> kinds;
  for (const hadanka::ListLine& l : lines.lines) kinds.push_back(l.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Mix, K::SpellingHints, K::Time, K::BadTime, K::UnknownOption,
                                   K::Entry, K::Blank, K::NotRead}));
  EXPECT_EQ(lines.lines[2].timeSetting, QStringLiteral("00:01:30"));
  EXPECT_EQ(lines.lines[5].word, QStringLiteral("B"));
  // The one line counted is c;d.
  EXPECT_EQ(lines.NonBlankAfter(6), 1);
}
