// SPDX-License-Identifier: GPL-3.0-or-later
// The results log: one record per word of every game, appended to a CSV file a teacher opens
// in a spreadsheet ($XDG_DATA_HOME/hadanka/vysledky.csv).
//
// The file is written the way a Czech spreadsheet reads it: UTF-8 with a byte-order mark,
// fields separated by ";", decimal numbers with a comma ("11,4", quoted, so that an import
// that also splits at commas keeps it whole), fields quoted where needed, a header row, one
// record a line. LibreOffice and Excel in Czech open it with points and seconds as numbers.
// Logs of older versions (comma-separated, decimal point) are still read, line by line, so a
// log that holds both kinds is read whole; the game rewrites such a log in the current format
// before it adds to it (UpgradeOlderLog).
//
// The columns, in order (the header row names them in Czech):
//   Začátek hry      when the game began (yyyy-MM-dd HH:mm:ss); it identifies the game
//   Datum a čas      when the word ended
//   Seznam           the list's file name
//   Otázka, Slovo    the question and the word
//   Správná písmena  letters typed right
//   Chybná písmena   wrong letters typed (a second try counts its own)
//   Napsáno chybně   the last wrong letter typed, if any
//   Mělo být         the letter that belonged in its cell
//   Nápovědy         hints taken
//   Body             points this word added to the score
//   Sekundy          how long the word took, tenths of a second
//   Výsledek         one of outcome:: below
//   Konec časem      "ano" when the game's clock ran out during this word, else "ne"
//   Pravidlo         the id of the spelling rule the game spoke after a wrong letter
//                    (a spelling hint), empty when it gave none
//   Druhý pokus      after that rule: "ano" when the letter tried once more was right, "ne"
//                    when it was wrong too, empty when there was no second try
// Older logs end after "Konec časem"; their records read with no rule and no second try.
//
// The game never writes on its window thread: WordTracker hands each record to a writer thread
// (ResultsLogWriter), which appends and syncs it while the sound plays. A record that cannot
// be written stays queued and goes in before the next one once the file can be written again;
// if it still cannot be written when the game ends, it is added to the side file
// vysledky-neulozene.csv beside the log (same format), from which the teacher's report lists
// the words whose records the log lacks. The game is told once, by a notice it speaks and
// shows ("Výsledky se nedají uložit: …").
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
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
// Where the records that could not be written to the log at path are kept:
// vysledky-neulozene.csv in the same folder ("NAME-neulozene.csv" for a log NAME.csv).
QString UnsavedResultsPath(const QString& logPath);

// Appends records in one write, creating the folder and the file (with its header) when
// needed. The file is opened without following a symbolic link and without blocking, and only
// a regular file is written; what was written of a record that failed half-way is taken back.
// On failure error (when given) holds the reason in Czech ("na disku není místo") and nothing
// of these records is in the file.
bool AppendWordResults(const QString& path, const std::vector<WordResult>& records,
                       QString* error = nullptr);
inline bool AppendWordResult(const QString& path, const WordResult& result,
                             QString* error = nullptr) {
  return AppendWordResults(path, {result}, error);
}

// A log of an older version (its header comma-separated) rewritten in the current format, so
// that a spreadsheet reads it whole: written beside it, synced and renamed over it, with its
// permissions; lines that are no record are kept as they were. False (and the log untouched)
// when it is not such a log or cannot be rewritten; new records then follow the old ones.
// The game's writer does it once per log, before its first record.
bool UpgradeOlderLog(const QString& path);

// Every well-formed record of a log, in file order; empty and damaged lines are skipped.
// Lines in the current format and in the older comma-separated one are both read.
std::vector<WordResult> ReadResultsLog(const QByteArray& bytes);
// The largest log a reader takes: a pupil's school year is well under 1 MB.
constexpr std::size_t kMaxResultsLogBytes = 64u << 20;

// One CSV line of fields, separated by separator (no line break: line breaks inside a field
// become spaces), quoted where a field needs it.
QByteArray CsvLine(const QStringList& fields, QChar separator = u';');
// The fields of CSV text: lines of fields; a quoted field may hold line breaks.
std::vector<QStringList> ParseCsv(const QString& text, QChar separator = u';');

// The notice the game gives when a record cannot be written: "Výsledky se nedají uložit: "
// and the reason.
QString UnsavedResultsNotice(const QString& reason);

// Writes records on a thread of its own, in the order they were given. Destroying it waits
// for the records still queued (at most kShutdownWait; a disk that hangs longer than that
// loses them, the game does not hang with it).
class ResultsLogWriter {
 public:
  static constexpr std::chrono::milliseconds kShutdownWait{3000};
  // The most records held while the log cannot be written (a few days of games).
  static constexpr std::size_t kMaxQueued = 20000;

  ResultsLogWriter();
  ~ResultsLogWriter();
  ResultsLogWriter(const ResultsLogWriter&) = delete;
  ResultsLogWriter& operator=(const ResultsLogWriter&) = delete;

  // Queues a record for the log at path; returns at once.
  void Append(const QString& path, const WordResult& record);
  // Waits until every record queued so far has been tried (written, or kept for a retry);
  // false when limit passed first.
  bool Drain(std::chrono::milliseconds limit);
  // Records not yet in their log (queued, or kept after a failed write).
  std::size_t Unwritten() const;

  // Called on context's thread, once in this writer's life, with the notice to give when a
  // record cannot be written. Nothing is called after context is destroyed.
  void SetFailureNotice(QObject* context, std::function<void(const QString& notice)> notice);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// What the game tells the log while a word is played. Start a game, start each word, count its
// letters and hints, and finish it once; a word still open when the game moves on is finished
// as unfinished. Finishing only queues the record: the writing is done by its writer thread.
class WordTracker {
 public:
  // path: where records go; empty disables the log (nothing is written).
  void SetLogPath(const QString& path) { path_ = path; }
  // See ResultsLogWriter::SetFailureNotice.
  void SetFailureNotice(QObject* context, std::function<void(const QString& notice)> notice) {
    writer_.SetFailureNotice(context, std::move(notice));
  }
  // Waits for the records finished so far to be written (tests, and a clean shutdown).
  bool Drain(std::chrono::milliseconds limit = ResultsLogWriter::kShutdownWait) {
    return writer_.Drain(limit);
  }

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
  // Ends the open word (nothing when none is open) and queues its record.
  void FinishWord(const QString& result, int points, bool endedByClock = false);

 private:
  QString path_ = DefaultResultsLogPath();
  QDateTime gameStart_;
  QString list_;
  WordResult current_;
  QDateTime wordStart_;
  bool open_ = false;
  ResultsLogWriter writer_;  // last: its thread ends before the rest goes
};

}  // namespace hadanka
