// SPDX-License-Identifier: GPL-3.0-or-later
// Reading word lists: the decoding of a file, the grammar of its lines, and the game's list
// made from them.
#include "game/wordlist/WordList.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "game/speech/Module1.h"
#include "platform/files/CzechReason.h"
#include "platform/files/InputFile.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

namespace text = platform::text;

// Turns the bytes of a word list into the game's entries and options, in stages that each keep
// more meaning. ReadListLines settles the encoding, splits and decodes the lines and gives each
// one a kind; ReadWordList then walks those lines, collecting entries, options and problems, and
// ProblemsMessage words the problems for the user. Line numbers start at 1 and are carried through
// every stage, so a message can name the line. Reading stops at the first line that is neither an
// option nor an entry, and later lines are kept but marked NotRead. The last functions read the
// file itself, turn a time setting into seconds and name the folders for lists.
QString FromU16(std::u16string_view s) {
  // Taken as it stands: QString::fromUtf16 would read a leading U+FFFE as a byte-order mark
  // and swap the bytes of the rest, making line breaks out of letters.
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Two ASCII digits at pos forming a number 00-59.
bool IsSexagesimal(std::u16string_view line, std::size_t pos) {
  // Reads two characters without a bounds check, so the caller has to make sure that pos + 1 lies
  // inside the line.
  return IsDigit(line[pos]) && IsDigit(line[pos + 1]) && line[pos] <= u'5';
}

// Splits at CR LF, CR alone or LF alone. Empty lines in between are kept, so that positions match
// the line numbers, but a break at the very end adds no extra line: "a\r\n\r\nb\r\n" gives "a", ""
// and "b". The views point into bytes, which must outlive them.
std::vector<std::string_view> ByteLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(bytes.substr(start, i - start));
      // CR LF is stepped over as one break; taken as two, it would put an empty line after each
      // line, and an empty line ends the reading.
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
  // The counts are added to and not reset, so the callers start them at zero. The two bytes C4 8D
  // are one sequence, while E8 followed by a plain letter, as in a Windows-1250 word, is one
  // stray.
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = b < 0x80                 ? 1
                               : b >= 0xC2 && b <= 0xDF ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    // The length is checked against the end first, so the loop below cannot read past the last
    // byte; a sequence cut off by the end counts as a stray.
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
      // Only one byte is skipped, so that the bytes after a false lead byte are still judged on
      // their own.
      ++i;
    }
  }
}

bool IsValidUtf8(std::string_view line) {
  // A genuine U+FFFD in the file survives the round trip unchanged and so does not count as
  // damage.
  return text::toUtf8(text::fromUtf8(line)) == line;  // invalid bytes come back as U+FFFD
}

struct DecodedLine {
  std::u16string text;
  bool damaged = false;
};

// Decodes line by line. Windows-1250 only when the file is no UTF-8 at all: when it holds more
// well-formed UTF-8 sequences than stray high bytes, it is UTF-8 with a few damaged lines.
// (Czech in Windows-1250 almost never forms a UTF-8 sequence: its letters' bytes are not
// followed by bytes of 0x80-0xBF.)
std::vector<DecodedLine> DecodeLines(std::string_view bytes) {
  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  // Removed before splitting, or the first line would start with the mark and an option there
  // would not be recognised by its asterisk.
  if (bom) bytes.remove_prefix(3);
  // Splitting before decoding is sound because the bytes of CR and LF never occur inside a longer
  // UTF-8 sequence, and it keeps a damaged byte from affecting any line but its own.
  const std::vector<std::string_view> raw = ByteLines(bytes);
  bool utf8 = bom || text::looksLikeUtf8(bytes);
  if (!utf8) {
    int sequences = 0, strays = 0;
    CountUtf8(bytes, sequences, strays);
    // A tie goes to Windows-1250: one sequence and one stray are not enough, two sequences and one
    // stray are.
    utf8 = sequences > strays;
  }
  std::vector<DecodedLine> lines;
  lines.reserve(raw.size());
  for (std::string_view line : raw) {
    DecodedLine d;
    d.text = utf8 ? text::fromUtf8(line) : text::fromCp1250(line);
    // Damage is known only for UTF-8.
    d.damaged = utf8 && !IsValidUtf8(line);
    // An editor may leave a byte-order mark anywhere (lists pasted together): never a letter.
    std::erase(d.text, u'\uFEFF');
    lines.push_back(std::move(d));
  }
  return lines;
}

// UTF-16 by its byte-order mark, or without one by its zero bytes: Czech and ASCII text in
// UTF-16 has a zero in (nearly) every other byte, which no UTF-8 or Windows-1250 list has.
// 1 for little-endian, 2 for big-endian, 0 for neither.
int Utf16Order(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return 1;
  if (bytes.starts_with("\xFE\xFF")) return 2;
  // Without a mark, an odd length or fewer than four bytes is too little to go by and is left to
  // the other encodings.
  if (bytes.size() < 4 || bytes.size() % 2 != 0) return 0;
  std::size_t evenZeros = 0, oddZeros = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    if (bytes[i] == '\0') ++evenZeros;
    if (bytes[i + 1] == '\0') ++oddZeros;
  }
  const std::size_t pairs = bytes.size() / 2;
  // Zeros must fill more than half of the high bytes and less than a tenth of the low ones. "a;b"
  // and a line feed in little-endian order are 4 pairs with 4 odd zeros and no even ones: 8 > 4
  // and 0 < 4, so the answer is 1.
  if (oddZeros * 2 > pairs && evenZeros * 10 < pairs) return 1;
  if (evenZeros * 2 > pairs && oddZeros * 10 < pairs) return 2;
  return 0;
}

// Order is 1 or 2 as Utf16Order returns it. A last byte without its partner is dropped. The lines
// are split after the units are joined, because in UTF-16 a byte equal to CR or LF may be half of
// a letter. No line is marked damaged here.
std::vector<DecodedLine> DecodeUtf16(std::string_view bytes, int order) {
  std::u16string all;
  all.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[order == 1 ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[order == 1 ? i + 1 : i]);
    all.push_back(static_cast<char16_t>(lo | hi << 8));
  }
  std::vector<DecodedLine> lines;
  std::size_t start = 0, i = 0;
  const auto push = [&](std::size_t end) {
    DecodedLine d;
    d.text = all.substr(start, end - start);
    std::erase(d.text, u'\uFEFF');
    lines.push_back(std::move(d));
  };
  while (i < all.size()) {
    const char16_t c = all[i];
    if (c == u'\r' || c == u'\n') {
      push(i);
      i += (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < all.size()) push(all.size());
  return lines;
}

// Called for lines that start with an asterisk. timeSetting is written only for a valid time:
// "*t:05:30" gives "00:05:30".
ListLineKind OptionKind(std::u16string_view line, QString& timeSetting) {
  // Options are compared exactly: case and spaces count.
  if (line == u"*mix") return ListLineKind::Mix;
  if (line == u"*english") return ListLineKind::English;
  if (line == u"*rady") return ListLineKind::SpellingHints;
  if (line.starts_with(u"*t")) {
    // The length is tested first, since IsSexagesimal reads up to index 7. "*t:05:60" fails on the
    // 6 at the tens of the seconds.
    if (line.size() == 8 && IsSexagesimal(line, 3) && line[5] == u':' && IsSexagesimal(line, 6)) {
      timeSetting = QStringLiteral("00:") + FromU16(line.substr(3));
      return ListLineKind::Time;
    }
    // Any other line starting with "*t" is reported as a bad time, not as an unknown option.
    return ListLineKind::BadTime;
  }
  return ListLineKind::UnknownOption;
}

}  // namespace

// The line at index itself is not counted. This works past the stopping point because unread lines
// keep their text too.
qint64 ListLines::NonBlankAfter(std::size_t index) const {
  qint64 n = 0;
  for (std::size_t k = index + 1; k < lines.size(); ++k)
    if (!TrimSpaces(lines[k].text).isEmpty()) ++n;
  return n;
}

// Classifies every line but judges none of them as a problem; ReadWordList does that. Order is
// decided top down: a line after the stop, an option, a line without a semicolon, an entry over
// the limit, and then an entry.
ListLines ReadListLines(std::string_view bytes) {
  ListLines result;
  std::vector<DecodedLine> decoded;
  if (const int order = Utf16Order(bytes)) {
    result.encoding = ListEncoding::Utf16;
    decoded = DecodeUtf16(
        bytes.substr(bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ? 2 : 0),
        order);
  } else {
    const std::string_view body = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    // A difference in size means that a byte-order mark was cut off. This choice only fills in the
    // reported encoding; DecodeLines makes the same one again for the decoding, so the two must be
    // changed together.
    bool utf8 = body.size() != bytes.size() || text::looksLikeUtf8(body);
    if (!utf8) {
      int sequences = 0, strays = 0;
      CountUtf8(body, sequences, strays);
      utf8 = sequences > strays;
    }
    result.encoding = utf8 ? ListEncoding::Utf8 : ListEncoding::Windows1250;
    decoded = DecodeLines(bytes);
  }

  bool stopped = false;
  int entries = 0;
  result.lines.reserve(decoded.size());
  for (std::size_t n = 0; n < decoded.size(); ++n) {
    const std::u16string& line = decoded[n].text;
    ListLine l;
    l.number = static_cast<int>(n) + 1;
    l.text = FromU16(line);
    l.damaged = decoded[n].damaged;
    if (stopped) {
      // This holds for options as well: a "*mix" below the line that stopped the reading has no
      // effect.
      l.kind = ListLineKind::NotRead;
    } else if (!line.empty() && line[0] == u'*') {
      // Tested before the semicolon, so a line starting with an asterisk is never an entry, even
      // when it contains one.
      l.kind = OptionKind(line, l.timeSetting);
    } else if (const std::size_t semicolon = line.find(u';'); semicolon == std::u16string::npos) {
      l.kind = text::trimSpaces(line).empty() ? ListLineKind::Blank : ListLineKind::NoSemicolon;
      // A blank line ends the list just as a line without a semicolon does.
      stopped = true;
    } else if (entries == kMaxListEntries) {
      l.kind = ListLineKind::OverLimit;
      stopped = true;
    } else {
      const std::u16string_view view(line);
      l.kind = ListLineKind::Entry;
      // The first semicolon divides the line, and the question keeps its spaces: "a; b;c" gives
      // the question "a" and the word "B;C". The word is not shortened here.
      l.question = FromU16(view.substr(0, semicolon));
      l.word = FromU16(text::toUpper(text::trimSpaces(view.substr(semicolon + 1))));
      ++entries;
    }
    result.lines.push_back(std::move(l));
  }
  return result;
}

namespace {
QString Letters(qint64 n) {
  return Counted(n, QStringLiteral("písmeno"), QStringLiteral("písmena"), QStringLiteral("písmen"));
}
}  // namespace

// Words a single problem. The list name and the line go into one arg call where possible, which
// fills both places in one pass, so a percent sign in the name is not taken for a place marker.
QString ProblemText(const ListProblem& problem, const QString& listName) {
  const QString line = QString::number(problem.line);
  switch (problem.kind) {
    case ListProblemKind::BadTime:
      return QStringLiteral("V seznamu %1 je na řádku %2 ").arg(listName, line) +
             QString::fromUtf16(kTimeMessage) + QStringLiteral(".");
    case ListProblemKind::DamagedText:
      return QStringLiteral("V seznamu %1 je na řádku %2 poškozený text.").arg(listName, line);
    case ListProblemKind::WordTooLong:
      return QStringLiteral(
                 "V seznamu %1 je na řádku %2 slovo delší než %3, hra ho "
                 "zkrátí.")
          .arg(listName, line, Letters(kMaxWordLetters));
    case ListProblemKind::StoppedReading:
      return QStringLiteral(
                 "V seznamu %1 chybí na řádku %2 středník, další řádky hra "
                 "nepřečte.")
          .arg(listName, line);
    case ListProblemKind::TooManyEntries:
      return QStringLiteral("Seznam %1 má víc než %2, hra použije prvních %3.")
          .arg(listName, Counted(kMaxListEntries, QStringLiteral("slovo"), QStringLiteral("slova"),
                                 QStringLiteral("slov")))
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
  // Needs at least one line, as there would be nothing to take from an empty list. The callers
  // come here with two or more.
  const QString last = named.takeLast();
  return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" a ") + last;
}
}  // namespace

QString ProblemsMessage(const std::vector<ListProblem>& problems, const QString& listName) {
  QStringList sentences;
  std::vector<ListProblemKind> kinds;  // in the order each kind first appears
  for (const ListProblem& p : problems)
    if (std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end()) kinds.push_back(p.kind);
  for (ListProblemKind kind : kinds) {
    std::vector<int> lines;
    for (const ListProblem& p : problems)
      if (p.kind == kind) lines.push_back(p.line);
    if (lines.size() == 1) {
      sentences << ProblemText({kind, lines.front()}, listName);
    } else if (kind == ListProblemKind::DamagedText) {
      sentences << QStringLiteral("V seznamu %1 je poškozený text na řádcích %2.")
                       .arg(listName, LineList(lines));
    } else if (kind == ListProblemKind::BadTime) {
      sentences << QStringLiteral("V seznamu %1 je na řádcích %2 ").arg(listName, LineList(lines)) +
                       QString::fromUtf16(kTimeMessage) + QStringLiteral(".");
    } else if (kind == ListProblemKind::WordTooLong) {
      sentences << QStringLiteral(
                       "V seznamu %1 jsou na řádcích %2 slova delší než %3, "
                       "hra je zkrátí.")
                       .arg(listName, LineList(lines), Letters(kMaxWordLetters));
    } else {
      // The kinds left over come up at most once in a list from ReadWordList, so the first line
      // speaks for them.
      sentences << ProblemText({kind, lines.front()}, listName);
    }
  }
  return sentences.join(u' ');
}

WordListContents ReadWordList(std::string_view bytes) {
  return ReadWordList(ReadListLines(bytes));
}

// Collects the list in file order. Options may stand between entries, and a later valid time
// replaces an earlier one, while a bad time leaves the earlier one in force.
WordListContents ReadWordList(const ListLines& lines) {
  WordListContents list;
  list.encoding = lines.encoding;
  for (std::size_t n = 0; n < lines.lines.size(); ++n) {
    const ListLine& line = lines.lines[n];
    if (line.kind == ListLineKind::NotRead) break;
    // Recorded before the kind is looked at, so a damaged line is still used and may add a second
    // problem of its own, such as a word that is too long.
    if (line.damaged) list.problems.push_back({ListProblemKind::DamagedText, line.number});
    switch (line.kind) {
      case ListLineKind::Mix:
        list.mix = true;
        break;
      case ListLineKind::English:
        list.english = true;
        break;
      case ListLineKind::SpellingHints:
        list.spellingHints = true;
        break;
      case ListLineKind::Time:
        list.timeSetting = line.timeSetting;
        break;
      case ListLineKind::BadTime:
        ++list.timeMessages;
        list.problems.push_back({ListProblemKind::BadTime, line.number});
        break;
      case ListLineKind::UnknownOption:
      case ListLineKind::NotRead:
        break;
      case ListLineKind::Blank:
      case ListLineKind::NoSemicolon:
        // Blank lines at the end of a file lose nothing; a line that cuts a list short does.
        if (lines.NonBlankAfter(n) > 0)
          list.problems.push_back({ListProblemKind::StoppedReading, line.number});
        break;
      case ListLineKind::OverLimit:
        list.problems.push_back({ListProblemKind::TooManyEntries, line.number});
        break;
      case ListLineKind::Entry: {
        QString word = line.word;
        // The size counts UTF-16 units. The shortened word stays in the list, and the problem only
        // reports it.
        if (word.size() > kMaxWordLetters) {
          word.truncate(kMaxWordLetters);
          list.problems.push_back({ListProblemKind::WordTooLong, line.number});
        }
        list.entries.push_back({line.question, word});
        break;
      }
    }
  }
  if (list.entries.empty()) {
    // Nothing was read: that is the one thing to say (the line that stopped it is the first).
    std::erase_if(list.problems,
                  [](const ListProblem& p) { return p.kind == ListProblemKind::StoppedReading; });
    // The line is 0 because this concerns the whole list; the sentence for this kind does not
    // mention a line.
    list.problems.push_back({ListProblemKind::NoEntries, 0});
  }
  return list;
}

// Fills either bytes or refusal. An empty file that was read without trouble leaves both empty, so
// success is told by the empty refusal and not by the bytes.
ListFileBytes ReadListFile(const QString& path) {
  namespace files = platform::files;
  const std::string p = path.toStdString();
  files::InputFile file = files::readInputFile(p, kMaxListBytes);
  ListFileBytes result;
  if (file.ok()) {
    result.bytes = std::move(file.bytes);
  } else if (file.problem == files::InputProblem::Unreadable) {
    // A failed read gives the system's reason from its error number; the other refusals are worded
    // by describeInCzech, which is also given the size limit.
    result.refusal = path + QStringLiteral(" nelze přečíst: ") +
                     QString::fromStdString(platform::files::czechReason(file.errorNumber));
  } else {
    result.refusal = QString::fromStdString(files::describeInCzech(p, file, kMaxListBytes));
  }
  return result;
}

// Reads up to three fields from the left, each worth 60 of the next: "00:05:01" goes 0, 5, 301. A
// missing field or one without a number counts as 0 but still shifts the rest, so "5" alone is
// 18000 seconds. Fields past the third are ignored.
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

// Only works out the path; the folder is not created and need not exist.
QString UserDataFolder() {
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // An empty or relative value is to be ignored, as the XDG rules say.
  if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(dataHome + QStringLiteral("/hadanka"));
}

// The game's own folder comes first, then the user's, unless both are the same place.
QStringList WordListFolders() {
  QStringList folders{QDir::cleanPath(GameFolder())};
  const QString own = UserDataFolder();
  const auto same = [](const QString& a, const QString& b) {
    // Canonical paths see through symbolic links. They are empty for a folder that does not exist,
    // so without the test for empty two missing folders would pass for the same one.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return a == b || (!ca.isEmpty() && ca == cb);
  };
  if (!same(own, folders.front())) folders << own;
  return folders;
}

}  // namespace hadanka
