// The results log: one record per word of every game, appended to a CSV file a teacher opens
// in a spreadsheet ($XDG_DATA_HOME/hadanka/vysledky.csv). UTF-8 with a byte-order mark (so
// that spreadsheets take it as UTF-8), comma-separated, fields quoted where needed, a header
// row.
//
// Each record is appended with one write to a file opened for appending and is flushed to the
// disk before the game goes on, so a crash or a power cut loses at most the word in progress;
// a record left half-written by a power cut is closed off by a line break before the next one,
// so it never runs into a good record.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace hadanka {

// How a word ended, as the log writes it.
namespace outcome {
inline const QString kFirstTry = QStringLiteral("napoprvé");       // typed whole, no hint, no error
inline const QString kWithHints = QStringLiteral("s nápovědou");   // finished with hints
inline const QString kWrong = QStringLiteral("chyba");             // a wrong letter revealed it
inline const QString kUnfinished = QStringLiteral("nedokončeno");  // left before it was finished
}  // namespace outcome

struct WordResult {
  QDateTime gameStart;  // identifies the game
  QDateTime time;       // when the word ended
  QString list;         // the list's file name
  QString question;
  QString answer;
  int lettersRight = 0;
  int lettersWrong = 0;
  QString typedWrong;  // the wrong letter typed, if any
  QString expected;    // the letter that belonged in its cell
  int hints = 0;
  int points = 0;  // added to the score by this word
  double seconds = 0;
  QString result;             // one of outcome::
  bool endedByClock = false;  // the clock ran out during this word
  // The spelling rule spoken after a wrong letter (its id in the hints data), empty when none.
  QString rule;
  // Whether the letter tried again after that rule was right; empty when there was no try.
  std::optional<bool> secondTryRight;
};

// The log's columns, in order, as the header row names them.
QStringList ResultsLogHeader();

// $XDG_DATA_HOME/hadanka/vysledky.csv (~/.local/share when the variable is unset).
QString DefaultResultsLogPath();

// Appends one record, creating the folder and the file (with its header) when needed.
// False when it cannot be written; the game goes on regardless.
bool AppendWordResult(const QString& path, const WordResult& result);

// Every well-formed record of a log, in file order; damaged lines are skipped.
std::vector<WordResult> ReadResultsLog(const QByteArray& bytes);

// One CSV line of fields (no line break: line breaks inside a field become spaces), quoted
// where a field needs it.
QByteArray CsvLine(const QStringList& fields);
// The fields of CSV text: lines of fields; a quoted field may hold line breaks.
std::vector<QStringList> ParseCsv(const QString& text);

// What the game tells the log while a word is played. Start a game, start each word, count its
// letters and hints, and finish it once; a word still open when the game moves on is finished
// as unfinished.
class WordTracker {
 public:
  // path: where records go; empty disables the log (nothing is written).
  void SetLogPath(const QString& path) { path_ = path; }

  void StartGame(const QString& listName);
  void StartWord(const QString& question, const QString& answer);
  void LetterRight() {
    if (open_) ++current_.lettersRight;
  }
  void LetterWrong(const QString& typed, const QString& expected);
  void Hint() {
    if (open_) ++current_.hints;
  }
  int HintsSoFar() const { return open_ ? current_.hints : 0; }
  // The spelling rule the game just spoke for the open word (its id), and how the one more
  // try that follows it went.
  void RuleGiven(const QString& ruleId) {
    if (open_) current_.rule = ruleId;
  }
  void SecondTry(bool right) {
    if (open_) current_.secondTryRight = right;
  }
  // Ends the open word (nothing when none is open) and writes its record.
  void FinishWord(const QString& result, int points, bool endedByClock = false);

 private:
  QString path_ = DefaultResultsLogPath();
  QDateTime gameStart_;
  QString list_;
  WordResult current_;
  QDateTime wordStart_;
  bool open_ = false;
};

}  // namespace hadanka
