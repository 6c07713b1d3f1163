// Word lists: the plain text files a teacher writes, one "otázka;slovo" entry a line, with
// option lines that begin with "*" ("*mix", "*t:MM:SS", "*english") anywhere among them.
//
// ReadWordList is the whole reading, a pure function of the file's bytes; the opening
// operation (Form1::pictOpen_Click, in WordList.cpp) asks for the file, reads it, shows the
// time messages and starts the game.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace hadanka {

// A list holds at most this many entries; later entry lines are not read.
inline constexpr int kMaxListEntries = 501;
// The longest word a list may hold, in letters: the game has this many letter cells (two
// rows of 13). A longer word is cut to this length, and the list reader says so.
inline constexpr int kMaxWordLetters = 26;

// The message shown for a "*t" line that holds no time of the documented form.
inline constexpr char16_t kTimeMessage[] = u"špatný zápis času, má být *t:00:00";

struct WordListEntry {
  QString question;  // everything before the first ";", exactly as written
  QString word;      // everything after it, spaces around it removed, upper case
  friend bool operator==(const WordListEntry&, const WordListEntry&) = default;
};

// What went wrong in a list, as data: a teacher's check of a list and the game's own
// messages are both made from it.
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

// The one message the game shows for all problems but the bad "*t" lines (each of which has a
// message box of its own): a sentence per kind, in the order the kinds first appear; the lines
// of a kind met more than once are listed together, the first five of them named. Empty when
// there is nothing to tell.
QString ProblemsMessage(const std::vector<ListProblem>& problems, const QString& listName);

struct WordListContents {
  std::vector<WordListEntry> entries;  // at most kMaxListEntries
  bool mix = false;                    // "*mix": random order
  bool english = false;                // "*english": finished words spoken in English
  // "00:MM:SS" of the last well-formed "*t" line, nothing when the list has none.
  std::optional<QString> timeSetting;
  // One per "*t" line that was not well formed, in file order; each is shown as a message box
  // and leaves the time as it was.
  int timeMessages = 0;
  // Every problem met, in file order; NoEntries, when it applies, comes last.
  std::vector<ListProblem> problems;
};

// One line of a list file as ReadWordList decodes it: byte-order marks dropped, and whether its
// bytes were damaged UTF-8 (in a file read as UTF-8).
struct DecodedListLine {
  std::u16string text;
  bool damaged = false;
};
// The lines of a list file exactly as ReadWordList decodes them (see below).
std::vector<DecodedListLine> DecodeListLines(std::string_view bytes);

// Reads a word list from the bytes of its file. UTF-8 (with or without a byte-order mark) or
// Windows-1250, as decodeUserFile tells them apart; CR, CR LF and a lone LF all end a line.
// A file that is not valid UTF-8 but whose lines with non-ASCII bytes are mostly valid UTF-8
// is read as UTF-8 all the same (a stray byte must not turn every č into garbage); each of its
// damaged lines is a DamagedText problem. A byte-order mark anywhere in a line is dropped
// before the word is trimmed.
//
// Reading stops at the first entry line without ";" (a blank line is one) and at the entry
// line after the 501st entry; nothing after that point, options included, is read.
//
// A "*t" line is well formed when it is 8 characters long and characters 4 to 8 are two digits
// of minutes 00–59, a colon and two digits of seconds 00–59 (the third character is not
// looked at). An 8-character line with anything else there counts as a time message like a
// line of the wrong length: the clock could not compute an end time from it.
WordListContents ReadWordList(std::string_view bytes);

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

// How the opening operation lets the pupil choose a list: by default the file chooser frmFile,
// shown modally over owner. The chooser leaves its choice in wordListPath. Tests may put their
// own in its place; SetListChooser returns the previous one (an empty function brings back the
// default).
using ListChooser = std::function<void(QWidget* owner)>;
ListChooser SetListChooser(ListChooser chooser);

// How the opening operation tells the pupil about a list's problems: by default the game's
// own message window frmMessage, shown modally over owner, which speaks the text and waits for
// Enter. Tests may put their own in its place, as with the chooser.
using ListMessenger = std::function<void(QWidget* owner, const QString& text)>;
ListMessenger SetListMessenger(ListMessenger messenger);

}  // namespace hadanka
