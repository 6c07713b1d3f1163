// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a word list before the lesson: the list read line by line by the game's own rules,
// with every line the game reads, every option in force and every problem a teacher should
// know of, by line number. The check never changes what the game does with the list; a test
// holds its entries equal to ReadWordList's.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

#include "game/wordlist/WordList.h"

namespace hadanka {

enum class CheckProblem {
  NoSemicolon,        // an entry line without ";": reading stops there
  BlankLine,          // a blank line with more lines after it: reading stops there
  NotRead,            // lines after the point where reading stopped
  TooManyEntries,     // entry lines past the list's limit
  EmptyQuestion,      // the game ends at this entry
  EmptyAnswer,        // no cell is shown and nothing can be typed
  UntypeableLetter,   // a character a pupil cannot type on a Czech keyboard
  TooLong,            // more letters than the game has cells
  DuplicateQuestion,  // the same question as an earlier entry
  BadTime,            // a "*t" line the game cannot use
  UnknownOption,      // a "*" line the game ignores
  DamagedEncoding,    // bytes that are not valid UTF-8 in a file that otherwise is
  NoEntries,          // not one entry: the game would end at once (line 0)
};

struct CheckedProblem {
  int line = 0;  // counted from 1; 0 for a problem of the whole file
  CheckProblem kind{};
  QString detail;  // the offending characters, the earlier line, the count not read …
};

struct CheckedEntry {
  int line = 0;      // counted from 1
  QString question;  // as the game asks it
  QString answer;    // as the cells show it: trimmed and upper case
};

struct ListCheckReport {
  std::vector<CheckedEntry> entries;
  std::vector<CheckedProblem> problems;  // in line order
  bool mix = false;
  bool english = false;
  bool spellingHints = false;  // "*rady"
  ListEncoding encoding = ListEncoding::Utf8;
  std::optional<QString> timeSetting;  // "00:MM:SS" of the last good "*t" line
  bool clean() const { return problems.empty(); }
};

// Checks the bytes of a list file. cells: how many letters an answer may have.
ListCheckReport CheckWordList(std::string_view bytes, int cells);

// Whether a pupil can type the character on a Czech keyboard and the game can take it: a
// letter of the Czech or Slovak alphabet (with the keyboard's dead keys), a digit, the space
// or a punctuation mark of the keyboard's main block.
bool IsTypeableOnCzechKeyboard(QChar c);

// The text with every control character (C0, DEL, C1) written as \xNN, so that nothing raw
// reaches the teacher's terminal.
QString EscapeControls(const QString& s);

// The report in Czech, a line for each entry and problem, for the teacher's terminal.
QStringList DescribeCheck(const QString& fileName, const ListCheckReport& report);
// One problem as a Czech sentence without its line number.
QString DescribeProblem(const CheckedProblem& problem);
// A short spoken summary for the file chooser: clean, or the number of problems and the first.
QString SpokenCheckSummary(const ListCheckReport& report);

}  // namespace hadanka
