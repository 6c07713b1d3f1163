// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/teacher/ResultsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "game/play/Clock.h"
#include "game/teacher/Console.h"
#include "game/wordlist/WordList.h"
#include "platform/files/InputFile.h"

namespace hadanka {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kYes = QStringLiteral("ano"), kNo = QStringLiteral("ne");
// Columns of a log written before the spelling rules were recorded.
constexpr qsizetype kOlderColumns = 14;

// Writes all of bytes; the number written so far is left in written, also on failure.
bool WriteAll(int fd, const QByteArray& bytes, qsizetype& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += n;
  }
  return true;
}

// Whether the file's last byte is a line break (an empty file counts as ending well).
bool EndsWithLineBreak(int fd, off_t size) {
  if (size == 0) return true;
  char last = 0;
  return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

// The reason a log cannot be written, as the game says it after "Výsledky se nedají uložit: ".
QString LogReason(int error) {
  switch (error) {
    case ELOOP:
      return QStringLiteral("soubor s výsledky je symbolický odkaz");
    case EISDIR:
      return QStringLiteral("na místě souboru s výsledky je složka");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("na místě souboru s výsledky není obyčejný soubor");
    default:
      return CzechReason(error);
  }
}

QStringList RecordFields(const WordResult& r) {
  return {r.gameStart.toString(kDateFormat), r.time.toString(kDateFormat), r.list, r.question,
          r.answer, QString::number(r.lettersRight), QString::number(r.lettersWrong), r.typedWrong,
          r.expected, QString::number(r.hints), QString::number(r.points),
          // A decimal comma, as a Czech spreadsheet reads a number.
          QString::number(r.seconds, 'f', 1).replace(u'.', u','), r.result,
          r.endedByClock ? kYes : kNo, r.rule,
          !r.secondTryRight   ? QString()
          : *r.secondTryRight ? kYes
                              : kNo};
}

// "yyyy-MM-dd HH:mm:ss" read by hand: QDateTime::fromString with a format costs tens of
// microseconds, which a class's school year of records (two times each) makes seconds.
QDateTime ParseTime(const QString& s) {
  if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' ||
      s[16] != u':')
    return {};
  int parts[6] = {};
  constexpr int kStart[6] = {0, 5, 8, 11, 14, 17}, kLength[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < kLength[i]; ++k) {
      const QChar c = s[kStart[i] + k];
      if (!c.isDigit()) return {};
      parts[i] = parts[i] * 10 + c.digitValue();
    }
  const QDate day(parts[0], parts[1], parts[2]);
  const QTime time(parts[3], parts[4], parts[5]);
  if (!day.isValid() || !time.isValid()) return {};
  return QDateTime(day, time);
}

std::optional<WordResult> RecordFromFields(const QStringList& f) {
  static const qsizetype kColumns = ResultsLogHeader().size();
  if (f.size() != kColumns && f.size() != kOlderColumns) return std::nullopt;
  WordResult r;
  r.gameStart = ParseTime(f[0]);
  r.time = ParseTime(f[1]);
  if (!r.gameStart.isValid() || !r.time.isValid()) return std::nullopt;
  bool ok[5] = {};
  // The mark that kept a formula-like field as text is not part of the field.
  const auto field = [&](int i) {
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
  r.seconds = QString(f[11]).replace(u',', u'.').toDouble(&ok[4]);  // either decimal mark
  r.result = f[12];
  r.endedByClock = f[13] == kYes;
  if (f.size() > kOlderColumns) {
    r.rule = field(14);
    if (f[15] == kYes || f[15] == kNo) r.secondTryRight = f[15] == kYes;
  }
  for (bool good : ok)
    if (!good) return std::nullopt;
  return r;
}

}  // namespace

QStringList ResultsLogHeader() {
  return {QStringLiteral("Začátek hry"),    QStringLiteral("Datum a čas"),
          QStringLiteral("Seznam"),         QStringLiteral("Otázka"),
          QStringLiteral("Slovo"),          QStringLiteral("Správná písmena"),
          QStringLiteral("Chybná písmena"), QStringLiteral("Napsáno chybně"),
          QStringLiteral("Mělo být"),       QStringLiteral("Nápovědy"),
          QStringLiteral("Body"),           QStringLiteral("Sekundy"),
          QStringLiteral("Výsledek"),       QStringLiteral("Konec časem"),
          QStringLiteral("Pravidlo"),       QStringLiteral("Druhý pokus")};
}

QString DefaultResultsLogPath() {
  return UserDataFolder() + QStringLiteral("/vysledky.csv");
}

QString UnsavedResultsPath(const QString& logPath) {
  const QFileInfo log(logPath);
  return log.dir().filePath(log.completeBaseName() + QStringLiteral("-neulozene.csv"));
}

QString UnsavedResultsNotice(const QString& reason) {
  return QStringLiteral("Výsledky se nedají uložit: ") + reason;
}

QByteArray CsvLine(const QStringList& fields, QChar separator) {
  QByteArray line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += separator.toLatin1();
    // Records are one line each, so that a record cut short can never swallow the next:
    // line breaks inside a field (there are none in a list's lines) become spaces.
    QString f = fields[i];
    f.replace(u'\r', u' ').replace(u'\n', u' ');
    // A field that begins like a formula is kept as text: a spreadsheet must not run a
    // teacher's question as a formula. Plain numbers ("-3") stay as they are.
    bool numeric = false;
    f.toDouble(&numeric);
    if (!numeric && !f.isEmpty() && QStringLiteral("=+-@").contains(f[0])) f.prepend(u'\'');
    // A comma is quoted even where it does not separate: a decimal number stays one field in
    // an import that splits at both marks.
    const bool quote = f.contains(separator) || f.contains(u',') || f.contains(u'"') ||
                       f.startsWith(u' ') || f.endsWith(u' ');
    if (quote) {
      f.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      line += '"' + f.toUtf8() + '"';
    } else {
      line += f.toUtf8();
    }
  }
  return line;
}

std::vector<QStringList> ParseCsv(const QString& text, QChar separator) {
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
      quoted = fieldStarted = true;
    } else if (c == separator) {
      row << field;
      field.clear();
      fieldStarted = false;
    } else if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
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
  if (!row.isEmpty() || !field.isEmpty() || fieldStarted) {
    row << field;
    rows.push_back(row);
  }
  return rows;
}

bool UpgradeOlderLog(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // Only a regular file, never through a link; a log past the reader's limit stays as it is.
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > kMaxResultsLogBytes)
    return false;
  const QByteArray olderHeader =
      QByteArray(kBom) + CsvLine(ResultsLogHeader().mid(0, kOlderColumns), u',') + '\n';
  const auto file = platform::files::readInputFile(name.toStdString(), kMaxResultsLogBytes);
  if (!file.ok() || !QByteArray::fromStdString(file.bytes).startsWith(olderHeader)) return false;
  const QByteArray old = QByteArray::fromStdString(file.bytes);
  QByteArray upgraded = QByteArray(kBom) + CsvLine(ResultsLogHeader()) + '\n';
  // Record by record; a line that is no record (a damaged one) is kept as it was.
  for (const QByteArray& line : old.mid(olderHeader.size()).split('\n')) {
    if (line.isEmpty()) continue;
    const std::vector<WordResult> records = ReadResultsLog(line);
    upgraded += (records.size() == 1 ? CsvLine(RecordFields(records[0])) : line) + '\n';
  }
  // Beside the log, synced, then renamed over it: a crash leaves the old log or the new one.
  const QFileInfo info(path);
  const QByteArray temp = QFile::encodeName(
      info.dir().filePath(QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(::getpid())));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        st.st_mode & 07777);
  if (fd < 0) return false;
  qsizetype written = 0;
  bool ok = ::fchmod(fd, st.st_mode & 07777) == 0 && WriteAll(fd, upgraded, written) &&
            ::fdatasync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.constData(), name.constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

bool AppendWordResults(const QString& path, const std::vector<WordResult>& records,
                       QString* error) {
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("není určen soubor"));
  if (records.empty()) return true;
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  // Never through a symbolic link (a link named like the log must not carry the records into
  // another file), and never waiting (a FIFO in its place must not hold the game).
  constexpr int kFlags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool readable = true;  // read access lets a record cut short by a power cut be closed off
  int fd = ::open(name.constData(), O_RDWR | kFlags, 0644);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = ::open(name.constData(), O_WRONLY | kFlags, 0644);
  }
  if (fd < 0) return fail(LogReason(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : st.st_mode != 0 ? ENXIO : errno;
    ::close(fd);
    return fail(LogReason(err));
  }
  QByteArray bytes;
  if (st.st_size == 0)
    bytes = QByteArray(kBom) + CsvLine(ResultsLogHeader()) + '\n';
  else if (readable && !EndsWithLineBreak(fd, st.st_size))
    bytes = "\n";  // a record cut short by a power cut stays a line of its own
  for (const WordResult& r : records) bytes += CsvLine(RecordFields(r)) + '\n';
  // One write of whole records: another record never lands in the middle of one.
  qsizetype written = 0;
  int err = 0;
  if (!WriteAll(fd, bytes, written) || ::fdatasync(fd) != 0) err = errno;
  if (err != 0) {
    // What went in of these records is taken back, so that a retry never doubles a record;
    // only when the file ends with exactly this writer's bytes.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size > st.st_size &&
        now.st_size - st.st_size <= static_cast<off_t>(written))
      (void)::ftruncate(fd, st.st_size);
  }
  // A network file system may report a failed write only when the file is closed.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err == 0 || fail(LogReason(err));
}

std::vector<WordResult> ReadResultsLog(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith(kBom)) body.remove(0, 3);
  std::vector<WordResult> records;
  // Line by line: a damaged line (an open quote left by a power cut) stays within its line.
  // Each line is read as the current format, else as the older comma-separated one.
  for (const QByteArray& line : body.split('\n')) {
    const QString text = QString::fromUtf8(line);
    bool taken = false;
    for (QChar separator : {u';', u','}) {
      for (const QStringList& row : ParseCsv(text, separator))
        if (auto r = RecordFromFields(row)) {
          records.push_back(std::move(*r));
          taken = true;
        }
      if (taken) break;
    }
  }
  return records;
}

// --- ResultsLogWriter ---------------------------------------------------------------------

struct ResultsLogWriter::Shared {
  struct Kept {
    WordResult record;
    bool inSideFile = false;  // already added to the side file
  };
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<std::pair<QString, WordResult>> queue;  // not yet tried
  std::map<QString, std::deque<Kept>> kept;          // per log: failed, to go in first
  QSet<QString> seen;                                // logs this writer has looked at
  bool busy = false, stop = false, finished = false;
  QObject* context = nullptr;
  std::function<void(const QString&)> notice;
  bool noticed = false;

  std::size_t keptCount() const {
    std::size_t n = 0;
    for (const auto& [path, records] : kept) n += records.size();
    return n;
  }

  // Gives the notice once, on the context's thread. Called with mutex held.
  void Notify(const QString& reason) {
    if (noticed || !context || !notice) return;
    noticed = true;
    QMetaObject::invokeMethod(
        context, [fn = notice, text = UnsavedResultsNotice(reason)] { fn(text); },
        Qt::QueuedConnection);
  }

  // Tries the log at path with what is kept for it and the new records, in order.
  void Write(const QString& path, std::deque<Kept> records, std::unique_lock<std::mutex>& lock) {
    std::vector<WordResult> plain;
    for (const Kept& k : records) plain.push_back(k.record);
    const bool first = !seen.contains(path);
    seen.insert(path);
    lock.unlock();
    if (first) UpgradeOlderLog(path);
    QString reason;
    const bool ok = AppendWordResults(path, plain, &reason);
    if (!ok) {
      // Kept for the next try, and added to the side file now, so that a crash or a disk
      // that never comes back still leaves the teacher word of them.
      std::vector<WordResult> unsaved;
      for (const Kept& k : records)
        if (!k.inSideFile) unsaved.push_back(k.record);
      if (AppendWordResults(UnsavedResultsPath(path), unsaved))
        for (Kept& k : records) k.inSideFile = true;
    }
    lock.lock();
    if (ok) {
      kept.erase(path);
      return;
    }
    // The oldest go first when too many are held; they are in the side file if it could be
    // written.
    while (records.size() > kMaxQueued) records.pop_front();
    kept[path] = std::move(records);
    Notify(reason);
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || !queue.empty(); });
      if (queue.empty() && stop) break;
      busy = true;
      // Every record queued for a log goes in one write, after what was kept for it.
      std::deque<std::pair<QString, WordResult>> batch;
      batch.swap(queue);
      std::vector<QString> order;
      std::map<QString, std::deque<Kept>> byPath;
      for (auto& [path, record] : batch) {
        if (!byPath.count(path)) {
          order.push_back(path);
          if (auto k = kept.find(path); k != kept.end()) byPath[path] = k->second;
        }
        byPath[path].push_back({std::move(record), false});
      }
      for (const QString& path : order) Write(path, std::move(byPath[path]), lock);
      busy = false;
      idle.notify_all();
    }
    // Last try for what is kept: the disk may have come back.
    std::vector<QString> paths;
    for (const auto& [path, records] : kept) paths.push_back(path);
    for (const QString& path : paths) Write(path, kept[path], lock);
    finished = true;
    idle.notify_all();
  }
};

ResultsLogWriter::ResultsLogWriter() : shared_(std::make_shared<Shared>()) {
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

ResultsLogWriter::~ResultsLogWriter() {
  std::unique_lock lock(shared_->mutex);
  shared_->context = nullptr;
  shared_->stop = true;
  shared_->wake.notify_all();
  // The thread holds its own share of the state: when the disk hangs past the wait, it is
  // left to finish (or to end with the process) and nothing here waits for it.
  shared_->idle.wait_for(lock, kShutdownWait, [&] { return shared_->finished; });
}

void ResultsLogWriter::Append(const QString& path, const WordResult& record) {
  std::lock_guard lock(shared_->mutex);
  shared_->queue.emplace_back(path, record);
  shared_->wake.notify_all();
}

bool ResultsLogWriter::Drain(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  return shared_->idle.wait_for(lock, limit,
                                [&] { return shared_->queue.empty() && !shared_->busy; });
}

std::size_t ResultsLogWriter::Unwritten() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->queue.size() + shared_->keptCount();
}

void ResultsLogWriter::SetFailureNotice(QObject* context,
                                        std::function<void(const QString&)> notice) {
  std::lock_guard lock(shared_->mutex);
  shared_->context = context;
  shared_->notice = std::move(notice);
  if (!context) return;
  // Cleared as the context goes, under the lock, so no call is posted to it afterwards.
  QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<Shared>(shared_), context] {
    if (auto shared = weak.lock()) {
      std::lock_guard guard(shared->mutex);
      if (shared->context == context) shared->context = nullptr;
    }
  });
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
  open_ = false;
  current_.time = CurrentDateTime();
  current_.seconds = static_cast<double>(wordStart_.msecsTo(current_.time)) / 1000.0;
  current_.result = result;
  current_.points = points;
  current_.endedByClock = endedByClock;
  if (!path_.isEmpty()) writer_.Append(path_, current_);
}

}  // namespace hadanka
