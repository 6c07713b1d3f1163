// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists: the plain text files a teacher writes, one "otázka;slovo" entry a line, with
// option lines that begin with "*" ("*mix", "*t:MM:SS", "*english", "*rady") anywhere among
// them.
//
// The grammar lives here once: ReadListLines classifies every line of a file, and both the
// game (ReadWordList) and the teacher's check (CheckWordList) are made from its records. This
// is a leaf: no window, no game state; the opening operation is the main window's.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

namespace hadanka {

// A list holds at most this many entries; later entry lines are not read.
inline constexpr int kMaxListEntries = 501;
// The longest word a list may hold, in letters: the game has this many letter cells (two
// rows of 13). A longer word is cut to this length, and the list reader says so.
inline constexpr int kMaxWordLetters = 26;
// The largest list file read: 501 entries of even a few hundred characters each stay far
// below it; a longer file is refused, not cut.
inline constexpr std::size_t kMaxListBytes = 4 * 1024 * 1024;

// The message shown for a "*t" line that holds no time of the documented form.
inline constexpr char16_t kTimeMessage[] = u"špatný zápis času, má být *t:00:00";

enum class ListEncoding { Utf8, Windows1250, Utf16 };

// What one line of a list file is, by the list's grammar.
enum class ListLineKind {
  Entry,          // "otázka;slovo"
  Mix,            // "*mix"
  English,        // "*english"
  SpellingHints,  // "*rady"
  Time,           // a "*t" line of the form *t:MM:SS
  BadTime,        // a "*t" line of any other form
  UnknownOption,  // any other line that begins with "*"
  Blank,          // a blank line: reading stops here
  NoSemicolon,    // an entry line without ";": reading stops here
  OverLimit,      // an entry line after the 501st entry: reading stops here
  NotRead,        // any line after the point where reading stopped
};

struct ListLine {
  int number = 0;  // counted from 1
  ListLineKind kind = ListLineKind::Entry;
  QString text;          // the whole line as decoded
  QString question;      // Entry: everything before the first ";", exactly as written
  QString word;          // Entry: everything after it, spaces around it removed, upper case, uncut
  QString timeSetting;   // Time: "00:MM:SS"
  bool damaged = false;  // bytes that are not UTF-8 in a file that otherwise is
};

struct ListLines {
  std::vector<ListLine> lines;
  ListEncoding encoding = ListEncoding::Utf8;
  // Lines after index that are not blank (what a stop would lose).
  qint64 NonBlankAfter(std::size_t index) const;
};

// Decodes and classifies every line of a list file. UTF-8 (with or without a byte-order mark)
// or Windows-1250, as the game has always told them apart; UTF-16 in either byte order, with
// or without a byte-order mark (a file whose every other byte is zero), is read as such. CR,
// CR LF and a lone LF all end a line; a byte-order mark anywhere in a line is dropped.
//
// A file that is not valid UTF-8 but whose lines with non-ASCII bytes are mostly valid UTF-8
// is read as UTF-8 all the same (a stray byte must not turn every č into garbage); each of its
// damaged lines says so.
//
// A "*t" line is well formed when it is 8 characters long and characters 4 to 8 are two digits
// of minutes 00–59, a colon and two digits of seconds 00–59 (the third character is not
// looked at): the clock could not compute an end time from anything else.
ListLines ReadListLines(std::string_view bytes);

struct WordListEntry {
  QString question;  // everything before the first ";", exactly as written
  QString word;      // everything after it, spaces around it removed, upper case
  friend bool operator==(const WordListEntry&, const WordListEntry&) = default;
};

// What went wrong in a list, as the game tells a pupil.
enum class ListProblemKind {
  BadTime,         // a "*t" line that holds no time of the form *t:00:00
  DamagedText,     // a line with bytes that are not UTF-8 in a file that otherwise is
  WordTooLong,     // a word of more than kMaxWordLetters letters, cut to that many
  StoppedReading,  // a line without ";" (a blank line too) with more lines after it
  TooManyEntries,  // entry lines after the 501st, not read
  NoEntries,       // not one usable entry: the game would end at once
};

struct ListProblem {
  ListProblemKind kind;
  int line = 0;  // 1-based line of the file; 0 for the file as a whole
  friend bool operator==(const ListProblem&, const ListProblem&) = default;
};

// The Czech sentence that tells a pupil or a teacher about one problem of the list named
// listName (the name the chooser shows). A bad "*t" line gives exactly kTimeMessage.
QString ProblemText(const ListProblem& problem, const QString& listName);

// The one message the game shows for all the problems of a list, bad "*t" lines included:
// a sentence per kind, in the order the kinds first appear; the lines of a kind met more than
// once are listed together, the first five of them named. Empty when there is nothing to tell.
QString ProblemsMessage(const std::vector<ListProblem>& problems, const QString& listName);

struct WordListContents {
  std::vector<WordListEntry> entries;  // at most kMaxListEntries
  bool mix = false;                    // "*mix": random order
  bool english = false;                // "*english": finished words spoken in English
  bool spellingHints = false;          // "*rady": the teacher asks for spelling hints
  // "00:MM:SS" of the last well-formed "*t" line, nothing when the list has none.
  std::optional<QString> timeSetting;
  int timeMessages = 0;  // "*t" lines that were not well formed; each leaves the time as it was
  // Every problem met, in file order; NoEntries, when it applies, comes last.
  std::vector<ListProblem> problems;
  ListEncoding encoding = ListEncoding::Utf8;
};

// The game's list: the entries, options and problems of the lines up to where reading stops
// (the first entry line without ";", a blank line, the entry line after the 501st entry).
WordListContents ReadWordList(std::string_view bytes);
WordListContents ReadWordList(const ListLines& lines);

// A list file's bytes, read safely (a regular file only, without blocking, at most
// kMaxListBytes), or why it cannot be read, as a Czech sentence naming the file.
struct ListFileBytes {
  std::string bytes;
  QString refusal;  // empty when read
  bool ok() const { return refusal.isEmpty(); }
};
ListFileBytes ReadListFile(const QString& path);

// A duration written "HH:MM:SS" (as gameTimeSetting holds it) in seconds. A field that is not
// a number counts as 0.
qint64 SettingSeconds(const QString& setting);

// The user's own folder of the game, $XDG_DATA_HOME/hadanka (~/.local/share/hadanka when
// XDG_DATA_HOME is not set or not absolute): a teacher's lists and the results log.
QString UserDataFolder();

// The folders whose word lists the chooser shows, in that order: the game's folder, then the
// user's own folder $XDG_DATA_HOME/hadanka (~/.local/share/hadanka when XDG_DATA_HOME is not
// set), where a teacher adds lists of their own. Nothing is created there. A folder that is
// the same as an earlier one is left out.
QStringList WordListFolders();

}  // namespace hadanka
