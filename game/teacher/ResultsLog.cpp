/*
 * Collects, writes and reads the records of played words. WordTracker gathers one word's figures
 * in memory and, when the word ends, gives them to AppendWordResult, which adds them to the file
 * as a CSV line. ReadResultsLog goes the other way, from the file's bytes through ParseCsv back to
 * records. Both directions rest on one column order and one date format, so ResultsLogHeader,
 * RecordFields and RecordFromFields must change together.
 */
#include "game/teacher/ResultsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "game/play/Clock.h"
#include "game/wordlist/WordList.h"

namespace hadanka {
namespace {

// Three bytes long; ReadResultsLog removes exactly that many.
constexpr char kBom[] = "\xEF\xBB\xBF";
// Used for writing and for reading, so changing it makes the records of existing logs unreadable.
// Times are kept to the whole second.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kYes = QStringLiteral("ano"), kNo = QStringLiteral("ne");

// A write may take only part of the bytes, so the loop goes on from where it stopped. One
// interrupted by a signal is tried again; any other error gives up, and part of the bytes may then
// already be in the file.
bool WriteAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// Whether the file's last byte is a line break (an empty file counts as ending well).
bool EndsWithLineBreak(int fd, off_t size) {
  if (size == 0) return true;
  char last = 0;
  return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

// The order is that of ResultsLogHeader, and RecordFromFields reads the fields back by these
// positions. Seconds keep one decimal: 12.34 is written as "12.3".
QStringList RecordFields(const WordResult& r) {
  return {r.gameStart.toString(kDateFormat),
          r.time.toString(kDateFormat),
          r.list,
          r.question,
          r.answer,
          QString::number(r.lettersRight),
          QString::number(r.lettersWrong),
          r.typedWrong,
          r.expected,
          QString::number(r.hints),
          QString::number(r.points),
          QString::number(r.seconds, 'f', 1),
          r.result,
          r.endedByClock ? kYes : kNo};
}

// Refuses a row with the wrong number of fields, an invalid date or a number that does not parse.
// The header row is dropped by the same test, since its first two fields are not dates.
std::optional<WordResult> RecordFromFields(const QStringList& f) {
  static const qsizetype kColumns = ResultsLogHeader().size();
  if (f.size() != kColumns) return std::nullopt;
  WordResult r;
  r.gameStart = QDateTime::fromString(f[0], kDateFormat);
  r.time = QDateTime::fromString(f[1], kDateFormat);
  if (!r.gameStart.isValid() || !r.time.isValid()) return std::nullopt;
  bool ok[5] = {};
  // The mark that kept a formula-like field as text is not part of the field.
  const auto field = [&](int i) {
    // Only a mark followed by one of these four signs is removed: "'=x" becomes "=x", while "'tis"
    // keeps its apostrophe.
    return f[i].size() > 1 && f[i][0] == u'\'' && QStringLiteral("=+-@").contains(f[i][1])
               ? f[i].mid(1)
               : f[i];
  };
  r.list = field(2);
  r.question = field(3);
  r.answer = field(4);
  r.lettersRight = f[5].toInt(&ok[0]);
  r.lettersWrong = f[6].toInt(&ok[1]);
  r.typedWrong = field(7);
  r.expected = field(8);
  r.hints = f[9].toInt(&ok[2]);
  r.points = f[10].toInt(&ok[3]);
  r.seconds = f[11].toDouble(&ok[4]);
  r.result = f[12];
  r.endedByClock = f[13] == kYes;
  for (bool good : ok)
    if (!good) return std::nullopt;
  return r;
}

}  // namespace

// The number of names here is also the number of fields a record must have, so with a column added
// the rows written before would no longer be read.
QStringList ResultsLogHeader() {
  return {QStringLiteral("Začátek hry"),    QStringLiteral("Datum a čas"),
          QStringLiteral("Seznam"),         QStringLiteral("Otázka"),
          QStringLiteral("Slovo"),          QStringLiteral("Správná písmena"),
          QStringLiteral("Chybná písmena"), QStringLiteral("Napsáno chybně"),
          QStringLiteral("Mělo být"),       QStringLiteral("Nápovědy"),
          QStringLiteral("Body"),           QStringLiteral("Sekundy"),
          QStringLiteral("Výsledek"),       QStringLiteral("Konec časem")};
}

QString DefaultResultsLogPath() {
  return UserDataFolder() + QStringLiteral("/vysledky.csv");
}

// The fields "a,b", "=x" and "-3" give the line "a,b",'=x,-3 where the first is quoted for its
// comma, the second is marked as text and the number is left alone.
QByteArray CsvLine(const QStringList& fields) {
  QByteArray line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    // Records are one line each, so that a record cut short can never swallow the next:
    // line breaks inside a field (there are none in a list's lines) become spaces.
    QString f = fields[i];
    f.replace(u'\r', u' ').replace(u'\n', u' ');
    // A field that begins like a formula is kept as text: a spreadsheet must not run a
    // teacher's question as a formula. Plain numbers ("-3") stay as they are.
    bool numeric = false;
    f.toDouble(&numeric);
    if (!numeric && !f.isEmpty() && QStringLiteral("=+-@").contains(f[0])) f.prepend(u'\'');
    const bool quote =
        f.contains(u',') || f.contains(u'"') || f.startsWith(u' ') || f.endsWith(u' ');
    if (quote) {
      // Inside a quoted field a quote is written twice, which ParseCsv turns back into one.
      f.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      line += '"' + f.toUtf8() + '"';
    } else {
      line += f.toUtf8();
    }
  }
  return line;
}

// Goes through the text one character at a time. While quoted is set, commas and line breaks
// belong to the field; fieldStarted remembers that a field has begun even if it is still empty.
std::vector<QStringList> ParseCsv(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false, fieldStarted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == u'"' && field.isEmpty()) {
      // Only a quote at the start of a field opens quoting; one after other characters is kept as
      // an ordinary character.
      quoted = fieldStarted = true;
    } else if (c == u',') {
      row << field;
      field.clear();
      fieldStarted = false;
    } else if (c == u'\n' || c == u'\r') {
      // A carriage return and line feed together are one line break, so the second is skipped.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      // A blank line gives no row, but a line holding only "" gives a row with one empty field;
      // fieldStarted tells the two apart.
      if (!row.isEmpty() || !field.isEmpty() || fieldStarted) {
        row << field;
        rows.push_back(row);
      }
      row.clear();
      field.clear();
      fieldStarted = false;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  // The last line may lack a line break, or end inside an open quote; what was gathered is still
  // returned as a row.
  if (!row.isEmpty() || !field.isEmpty() || fieldStarted) {
    row << field;
    rows.push_back(row);
  }
  return rows;
}

bool AppendWordResult(const QString& path, const WordResult& result) {
  if (path.isEmpty()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  // With O_APPEND each write goes to the current end of the file. The file is opened and closed
  // for each record, so nothing is held open between words.
  const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  // Only a regular file is accepted; a device or a pipe at this path counts as a failure.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    QByteArray bytes;
    if (st.st_size == 0)
      bytes = QByteArray(kBom) + CsvLine(ResultsLogHeader()) + '\n';
    else if (!EndsWithLineBreak(fd, st.st_size))
      bytes = "\n";  // a record cut short by a power cut stays a line of its own
    bytes += CsvLine(RecordFields(result)) + '\n';
    // One write of a whole record: another record never lands in the middle of it.
    ok = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
  }
  ::close(fd);
  return ok;
}

std::vector<WordResult> ReadResultsLog(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith(kBom)) body.remove(0, 3);
  std::vector<WordResult> records;
  // Line by line: a damaged line (an open quote left by a power cut) stays within its line.
  for (const QByteArray& line : body.split('\n'))
    for (const QStringList& row : ParseCsv(QString::fromUtf8(line)))
      if (auto r = RecordFromFields(row)) records.push_back(std::move(*r));
  return records;
}

// --- WordTracker --------------------------------------------------------------------------

void WordTracker::StartGame(const QString& listName) {
  // A word still open belongs to the previous game and is logged with that game's start and list,
  // which StartWord copied into it.
  FinishWord(outcome::kUnfinished, 0);
  gameStart_ = CurrentDateTime();
  list_ = listName;
}

void WordTracker::StartWord(const QString& question, const QString& answer) {
  // Must come before current_ is reset, or the figures of a word still open would be lost.
  FinishWord(outcome::kUnfinished, 0);
  current_ = WordResult{};
  // StartGame has to be called first: without it the start time is invalid and is written as an
  // empty field, and ReadResultsLog then skips the record.
  current_.gameStart = gameStart_;
  current_.list = list_;
  current_.question = question;
  current_.answer = answer;
  wordStart_ = CurrentDateTime();
  open_ = true;
}

// Every wrong letter is counted, but only the last pair of typed and expected letters is kept.
void WordTracker::LetterWrong(const QString& typed, const QString& expected) {
  if (!open_) return;
  ++current_.lettersWrong;
  current_.typedWrong = typed;
  current_.expected = expected;
}

void WordTracker::FinishWord(const QString& result, int points, bool endedByClock) {
  if (!open_) return;
  // Cleared at once, so a second call for the same word writes nothing and later letters or hints
  // are ignored until StartWord.
  open_ = false;
  current_.time = CurrentDateTime();
  current_.seconds = static_cast<double>(wordStart_.msecsTo(current_.time)) / 1000.0;
  current_.result = result;
  current_.points = points;
  current_.endedByClock = endedByClock;
  if (!path_.isEmpty()) AppendWordResult(path_, current_);
}

}  // namespace hadanka
