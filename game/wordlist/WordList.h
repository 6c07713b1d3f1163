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

// The message shown for a "*t" line that holds no time of the documented form.
inline constexpr char16_t kTimeMessage[] = u"špatný zápis času, má být *t:00:00";

struct WordListEntry {
  QString question;  // everything before the first ";", exactly as written
  QString word;      // everything after it, spaces around it removed, upper case
  friend bool operator==(const WordListEntry&, const WordListEntry&) = default;
};

struct WordListContents {
  std::vector<WordListEntry> entries;  // at most kMaxListEntries
  bool mix = false;                    // "*mix": random order
  bool english = false;                // "*english": finished words spoken in English
  // "00:MM:SS" of the last well-formed "*t" line, nothing when the list has none.
  std::optional<QString> timeSetting;
  // One per "*t" line that was not well formed, in file order; each is shown as a message box
  // and leaves the time as it was.
  int timeMessages = 0;
};

// Reads a word list from the bytes of its file. UTF-8 (with or without a byte-order mark) or
// Windows-1250, as decodeUserFile tells them apart; CR, CR LF and a lone LF all end a line.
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

}  // namespace hadanka
