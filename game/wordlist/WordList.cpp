// Opening a word list: the file chooser, reading the list and its options, starting the game.
#include "game/wordlist/WordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "game/main/Form1.h"
#include "game/main/Pictures.h"
#include "game/play/Clock.h"
#include "game/speech/Module1.h"
#include "game/windows/frmFile.h"
#include "game/windows/frmMessage.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

namespace text = platform::text;

QString FromU16(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Two ASCII digits at pos forming a number 00-59.
bool IsSexagesimal(std::u16string_view line, std::size_t pos) {
  return IsDigit(line[pos]) && IsDigit(line[pos + 1]) && line[pos] <= u'5';
}

ListChooser& Chooser() {
  static ListChooser chooser;
  return chooser;
}

void ShowChooser(QWidget* owner) {
  frmFile chooser(owner);
  chooser.exec();
}

ListMessenger& Messenger() {
  static ListMessenger messenger;
  return messenger;
}

void ShowListMessage(QWidget* owner, const QString& text) {
  if (Messenger()) {
    Messenger()(owner, text);
    return;
  }
  frmMessage message(owner, text);
  message.exec();
}

// The file's lines as bytes, split as splitLines splits text (CR, CR LF, LF; no empty line
// after a final break), so that a line number means the same whatever the encoding.
std::vector<std::string_view> ByteLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(bytes.substr(start, i - start));
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Counts the well-formed UTF-8 sequences of two to four bytes and the bytes at 0x80 or above
// that belong to none.
void CountUtf8(std::string_view bytes, int& sequences, int& strays) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = b < 0x80                 ? 1
                               : b >= 0xC2 && b <= 0xDF ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    bool whole = length > 1 && i + length <= bytes.size();
    for (std::size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (length == 1) {
      ++i;
    } else if (whole) {
      ++sequences;
      i += length;
    } else {
      ++strays;
      ++i;
    }
  }
}

bool IsValidUtf8(std::string_view line) {
  return text::toUtf8(text::fromUtf8(line)) == line;  // invalid bytes come back as U+FFFD
}

using DecodedLine = DecodedListLine;

// Decodes line by line. Windows-1250 only when the file is no UTF-8 at all: when it holds more
// well-formed UTF-8 sequences than stray high bytes, it is UTF-8 with a few damaged lines.
// (Czech in Windows-1250 almost never forms a UTF-8 sequence: its letters' bytes are not
// followed by bytes of 0x80-0xBF.)
std::vector<DecodedLine> DecodeLines(std::string_view bytes) {
  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  if (bom) bytes.remove_prefix(3);
  const std::vector<std::string_view> raw = ByteLines(bytes);
  bool utf8 = bom || text::looksLikeUtf8(bytes);
  if (!utf8) {
    int sequences = 0, strays = 0;
    CountUtf8(bytes, sequences, strays);
    utf8 = sequences > strays;
  }
  std::vector<DecodedLine> lines;
  lines.reserve(raw.size());
  for (std::string_view line : raw) {
    DecodedLine d;
    d.text = utf8 ? text::fromUtf8(line) : text::fromCp1250(line);
    d.damaged = utf8 && !IsValidUtf8(line);
    // An editor may leave a byte-order mark anywhere (lists pasted together): never a letter.
    std::erase(d.text, u'\uFEFF');
    lines.push_back(std::move(d));
  }
  return lines;
}

}  // namespace

std::vector<DecodedListLine> DecodeListLines(std::string_view bytes) {
  return DecodeLines(bytes);
}

QString ProblemText(const ListProblem& problem, const QString& listName) {
  const QString line = QString::number(problem.line);
  switch (problem.kind) {
    case ListProblemKind::BadTime:
      return QString::fromUtf16(kTimeMessage);
    case ListProblemKind::DamagedText:
      return QStringLiteral("V seznamu %1 je na řádku %2 poškozený text.").arg(listName, line);
    case ListProblemKind::WordTooLong:
      return QStringLiteral(
                 "V seznamu %1 je na řádku %2 slovo delší než %3 písmen, hra ho "
                 "zkrátí.")
          .arg(listName, line)
          .arg(kMaxWordLetters);
    case ListProblemKind::StoppedReading:
      return QStringLiteral(
                 "V seznamu %1 chybí na řádku %2 středník, další řádky hra "
                 "nepřečte.")
          .arg(listName, line);
    case ListProblemKind::TooManyEntries:
      return QStringLiteral("Seznam %1 má víc než %2 slov, hra použije prvních %2.")
          .arg(listName)
          .arg(kMaxListEntries);
    case ListProblemKind::NoEntries:
      return QStringLiteral(
                 "V seznamu %1 není žádné slovo. Každý řádek má mít otázku, "
                 "středník a slovo.")
          .arg(listName);
  }
  return QString();
}

namespace {
// "4", "4 a 9", "4, 7 a 9", and past five lines "4, 7, 9, 12, 15 a dalších".
QString LineList(const std::vector<int>& lines) {
  constexpr std::size_t kNamed = 5;
  QStringList named;
  for (std::size_t i = 0; i < std::min(lines.size(), kNamed); ++i)
    named << QString::number(lines[i]);
  if (lines.size() > kNamed) return named.join(QStringLiteral(", ")) + QStringLiteral(" a dalších");
  const QString last = named.takeLast();
  return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" a ") + last;
}
}  // namespace

QString ProblemsMessage(const std::vector<ListProblem>& problems, const QString& listName) {
  QStringList sentences;
  std::vector<ListProblemKind> kinds;  // in the order each kind first appears
  for (const ListProblem& p : problems)
    if (p.kind != ListProblemKind::BadTime &&
        std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end())
      kinds.push_back(p.kind);
  for (ListProblemKind kind : kinds) {
    std::vector<int> lines;
    for (const ListProblem& p : problems)
      if (p.kind == kind) lines.push_back(p.line);
    if (lines.size() == 1) {
      sentences << ProblemText({kind, lines.front()}, listName);
    } else if (kind == ListProblemKind::DamagedText) {
      sentences << QStringLiteral("V seznamu %1 je poškozený text na řádcích %2.")
                       .arg(listName, LineList(lines));
    } else if (kind == ListProblemKind::WordTooLong) {
      sentences << QStringLiteral(
                       "V seznamu %1 jsou na řádcích %2 slova delší než %3 písmen, "
                       "hra je zkrátí.")
                       .arg(listName, LineList(lines))
                       .arg(kMaxWordLetters);
    } else {
      sentences << ProblemText({kind, lines.front()}, listName);
    }
  }
  return sentences.join(u' ');
}

WordListContents ReadWordList(std::string_view bytes) {
  WordListContents list;
  const std::vector<DecodedLine> lines = DecodeLines(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::u16string& line = lines[n].text;
    const int lineNumber = static_cast<int>(n) + 1;
    if (lines[n].damaged) list.problems.push_back({ListProblemKind::DamagedText, lineNumber});
    if (!line.empty() && line[0] == u'*') {
      // Options are compared exactly: case and spaces count.
      if (line == u"*mix") {
        list.mix = true;
      } else if (line == u"*english") {
        list.english = true;
      } else if (line.starts_with(u"*t")) {
        if (line.size() == 8 && IsSexagesimal(line, 3) && line[5] == u':' && IsSexagesimal(line, 6))
          list.timeSetting = QStringLiteral("00:") + FromU16(std::u16string_view(line).substr(3));
        else {
          ++list.timeMessages;
          list.problems.push_back({ListProblemKind::BadTime, lineNumber});
        }
      }
      continue;
    }
    const std::size_t semicolon = line.find(u';');
    if (semicolon == std::u16string::npos) {  // a blank line too
      // Blank lines at the end of a file lose nothing; a line that cuts a list short does.
      const bool more =
          std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(n) + 1, lines.end(),
                      [](const DecodedLine& l) { return !text::trimSpaces(l.text).empty(); });
      if (more) list.problems.push_back({ListProblemKind::StoppedReading, lineNumber});
      break;
    }
    if (list.entries.size() == kMaxListEntries) {
      list.problems.push_back({ListProblemKind::TooManyEntries, lineNumber});
      break;
    }
    const std::u16string_view after = std::u16string_view(line).substr(semicolon + 1);
    QString word = FromU16(text::toUpper(text::trimSpaces(after)));
    if (word.size() > kMaxWordLetters) {
      word.truncate(kMaxWordLetters);
      list.problems.push_back({ListProblemKind::WordTooLong, lineNumber});
    }
    list.entries.push_back({FromU16(std::u16string_view(line).substr(0, semicolon)), word});
  }
  if (list.entries.empty()) {
    // Nothing was read: that is the one thing to say (the line that stopped it is the first).
    std::erase_if(list.problems,
                  [](const ListProblem& p) { return p.kind == ListProblemKind::StoppedReading; });
    list.problems.push_back({ListProblemKind::NoEntries, 0});
  }
  return list;
}

qint64 SettingSeconds(const QString& setting) {
  const QStringList fields = setting.split(u':');
  qint64 seconds = 0;
  for (qsizetype i = 0; i < 3; ++i) {
    const QString field = i < fields.size() ? fields[i] : QString();
    const auto n = text::to32(text::leadingNumber(std::u16string_view(
        reinterpret_cast<const char16_t*>(field.utf16()), static_cast<std::size_t>(field.size()))));
    seconds = seconds * 60 + (n ? *n : 0);
  }
  return seconds;
}

QString UserDataFolder() {
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // An empty or relative value is to be ignored, as the XDG rules say.
  if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(dataHome + QStringLiteral("/hadanka"));
}

QStringList WordListFolders() {
  QStringList folders{QDir::cleanPath(GameFolder())};
  const QString own = UserDataFolder();
  const auto same = [](const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return a == b || (!ca.isEmpty() && ca == cb);
  };
  if (!same(own, folders.front())) folders << own;
  return folders;
}

ListChooser SetListChooser(ListChooser chooser) {
  ListChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

ListMessenger SetListMessenger(ListMessenger messenger) {
  ListMessenger previous = std::move(Messenger());
  Messenger() = std::move(messenger);
  return previous;
}

void Form1::pictOpen_Click() {
  gameOver = false;
  mixMode = false;
  englishMode = false;
  wordNumber = 0;

  if (Chooser())
    Chooser()(this);
  else
    ShowChooser(this);
  if (!ListFileExists(wordListPath)) return;
  // A file that is there but cannot be read is treated like a missing one: the running game
  // goes on untouched rather than starting over an empty list.
  QFile file(wordListPath);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  const WordListContents list =
      ReadWordList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));

  for (int i = 0; i < kListSize; ++i) {
    const bool stored = i < static_cast<int>(list.entries.size());
    questionList[i] = stored ? list.entries[i].question : QString();
    answerList[i] = stored ? list.entries[i].word : QString();
    wordUsed[i] = false;
  }
  mixMode = list.mix;
  englishMode = list.english;
  // Each bad time line has a message of its own, as it always had; everything else that went
  // wrong is told in one message, before the game starts and its first question is spoken.
  const QString listName = WordListEntryName(QFileInfo(wordListPath).fileName());
  for (const ListProblem& problem : list.problems)
    if (problem.kind == ListProblemKind::BadTime)
      ShowListMessage(this, ProblemText(problem, listName));
  if (const QString others = ProblemsMessage(list.problems, listName); !others.isEmpty())
    ShowListMessage(this, others);
  if (list.timeSetting) gameTimeSetting = *list.timeSetting;

  results.StartGame(QFileInfo(wordListPath).fileName());
  nextIndex = 0;
  score = 0;
  wordCount = static_cast<int>(list.entries.size());
  cursorPos = 0;
  Picture1->show();
  MoveCursor(0);
  pictNextWord_Click();
  lbTime->setText(QStringLiteral("00:00"));
  StartGameTime();
  // A list without entries has ended the game at its first word, and the clock stopped with
  // it; started again, it would end the game a second time when the time runs out.
  if (!gameOver) Timer1->start();
  PlaySound(QStringLiteral("open"), true);
}

}  // namespace hadanka
