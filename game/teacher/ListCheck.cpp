/*
 * Checks a word list and puts the findings into Czech. CheckWordList goes through the bytes twice,
 * once with the game's own reader for the answers and once line by line for numbers and problems,
 * and fills a ListCheckReport. DescribeCheck prints that report for the terminal and
 * SpokenCheckSummary shortens it to a sentence or two; both take the wording from DescribeProblem
 * and rely on the problems being in line order. The detail text of a problem is written here by
 * kind and read back by kind, so both sides must change together.
 */
#include "game/teacher/ListCheck.h"

#include <algorithm>
#include <limits>
#include <map>

#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

namespace text = platform::text;

QString FromU16(std::u16string_view s) {
  return QString::fromStdU16String(std::u16string(s));
}

bool IsBlank(std::u16string_view line) {
  return text::trimSpaces(line).empty();
}

// Used for comparing only, the entry keeps its question as written: "Pes " and "pes" share a key,
// while spaces inside the question still count.
QString QuestionKey(const QString& question) {
  return question.trimmed().toCaseFolded();
}

QString Quoted(const QString& s) {
  return QStringLiteral("„") + s + QStringLiteral("“");
}

}  // namespace

// Looks at one UTF-16 unit. A character outside the basic plane arrives as two surrogates and
// neither passes; a tab or another control character lies below 0x20 and fails too.
bool IsTypeableOnCzechKeyboard(QChar c) {
  const char16_t u = c.unicode();
  // The main block of the Czech keyboard reaches every printable ASCII character (some with
  // AltGr), the space included.
  if (u >= 0x20 && u <= 0x7E) return true;
  // Letters with the keyboard's own keys and its dead keys (háček, čárka, kroužek, vokáň,
  // přehláska), both cases: Czech, and Slovak for lists of Slovak words.
  static const QString kLetters =
      QString::fromUtf8("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäĺľôŕÄĹĽÔŔöüÖÜ§");
  return kLetters.contains(c);
}

// Lines are taken in order until one without a semicolon or one past the entry limit ends the
// loop. Option lines may stand anywhere before that point, between entries as well.
ListCheckReport CheckWordList(std::string_view bytes, int cells) {
  ListCheckReport report;
  // The lines decoded as the game's reader decodes them, read again here in the same order for
  // their numbers and their problems; the game's own entries give the answers as cut to the
  // cells.
  const WordListContents game = ReadWordList(bytes);
  std::vector<std::u16string> lines;
  for (DecodedListLine& line : DecodeListLines(bytes)) {
    // The line is not stored yet, so size + 1 is its number. This pass covers the whole file, so
    // damage is reported even beyond the point where reading stops.
    if (line.damaged)
      report.problems.push_back(
          {static_cast<int>(lines.size()) + 1, CheckProblem::DamagedEncoding, {}});
    lines.push_back(std::move(line.text));
  }

  std::map<QString, int> firstLineOfQuestion;
  const auto add = [&](int line, CheckProblem kind, QString detail = {}) {
    report.problems.push_back({line, kind, std::move(detail)});
  };
  // Counts the lines after index that are not blank, option lines included; 0 means that stopping
  // here loses nothing.
  const auto linesAfter = [&](std::size_t index) {
    qint64 n = 0;
    for (std::size_t k = index + 1; k < lines.size(); ++k)
      if (!IsBlank(lines[k])) ++n;
    return n;
  };

  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::u16string& line = lines[index];
    const int number = static_cast<int>(index) + 1;
    // The star must be the very first character. Such a line never becomes an entry, even with a
    // semicolon in it, and does not stop the reading.
    if (!line.empty() && line[0] == u'*') {
      // The whole line must match, so "*mix" followed by a space is reported as an unknown option.
      if (line == u"*mix") {
        report.mix = true;
      } else if (line == u"*english") {
        report.english = true;
      } else if (line.starts_with(u"*t")) {
        // The game's own reader judges the time line.
        const WordListContents option = ReadWordList(text::toUtf8(line));
        // A later good time replaces an earlier one; a bad one is reported and leaves the earlier
        // value in force.
        if (option.timeSetting)
          report.timeSetting = option.timeSetting;
        else
          add(number, CheckProblem::BadTime, FromU16(line));
      } else {
        add(number, CheckProblem::UnknownOption, FromU16(line));
      }
      continue;
    }
    // The first semicolon divides the line, later ones belong to the answer: "a;b;c" is question
    // "a" with the written answer "B;C".
    const std::size_t semicolon = line.find(u';');
    if (semicolon == std::u16string::npos) {
      const qint64 after = linesAfter(index);
      if (IsBlank(line)) {
        // Blank lines at the very end stop nothing that matters.
        if (after > 0) add(number, CheckProblem::BlankLine);
      } else {
        add(number, CheckProblem::NoSemicolon, FromU16(line));
      }
      if (after > 0) add(number, CheckProblem::NotRead, QString::number(after));
      break;
    }
    // Tested before anything is added, so the entries never exceed the limit. One problem stands
    // for all the surplus, and the + 1 counts this line itself.
    if (static_cast<int>(report.entries.size()) == kMaxListEntries) {
      add(number, CheckProblem::TooManyEntries, QString::number(linesAfter(index) + 1));
      break;
    }
    const std::u16string_view view(line);
    // The answer as the cells show it is the game's own (cut to the cells it has); its length
    // before the cut is this line's.
    const std::size_t entryIndex = report.entries.size();
    const QString written = FromU16(text::toUpper(text::trimSpaces(view.substr(semicolon + 1))));
    // The n-th entry here is paired with the game's n-th entry. Each line that gets this far must
    // therefore be added, even with an empty question or answer, or later entries would show the
    // wrong word.
    CheckedEntry entry{number, FromU16(view.substr(0, semicolon)),
                       entryIndex < game.entries.size() ? game.entries[entryIndex].word : written};
    if (entry.question.isEmpty()) add(number, CheckProblem::EmptyQuestion);
    if (entry.answer.isEmpty()) add(number, CheckProblem::EmptyAnswer);
    // Measured on the uncut text, since the game's word is already shortened: with 10 cells and 13
    // letters the detail is "13".
    if (written.size() > cells) add(number, CheckProblem::TooLong, QString::number(written.size()));
    // Gathers each such character once, in order of appearance, for a single problem per entry:
    // "ŁAŁ" gives "Ł".
    QString untypeable;
    for (QChar c : written)
      // A replacement character stands for damaged bytes, which are named as such.
      if (!IsTypeableOnCzechKeyboard(c) && c != QChar::ReplacementCharacter &&
          !untypeable.contains(c))
        untypeable += c;
    if (!untypeable.isEmpty()) add(number, CheckProblem::UntypeableLetter, untypeable);
    // Empty questions are left out, so two of them are not also reported as duplicates of each
    // other.
    if (!entry.question.isEmpty()) {
      const auto [it, fresh] = firstLineOfQuestion.emplace(QuestionKey(entry.question), number);
      if (!fresh) add(number, CheckProblem::DuplicateQuestion, QString::number(it->second));
    }
    // The entry is moved away here, so every check that reads it has to come before.
    report.entries.push_back(std::move(entry));
  }
  // Damaged lines were noted before all other problems, so the list has to be put in order. The
  // stable sort keeps problems of one line as they were found, with damage first.
  std::stable_sort(
      report.problems.begin(), report.problems.end(),
      [](const CheckedProblem& a, const CheckedProblem& b) { return a.line < b.line; });
  return report;
}

// Counts travel in detail as decimal text and are turned back into numbers for the Czech word
// form. The switch has no default, so a compiler can warn when a new kind is not handled.
QString DescribeProblem(const CheckedProblem& p) {
  switch (p.kind) {
    case CheckProblem::NoSemicolon:
      return QStringLiteral("chybí středník mezi otázkou a slovem, hra tady přestane seznam číst");
    case CheckProblem::BlankLine:
      return QStringLiteral("prázdný řádek, hra tady přestane seznam číst");
    case CheckProblem::NotRead:
      return QStringLiteral("další řádky se nepřečtou: ") +
             Counted(p.detail.toLongLong(), "řádek", "řádky", "řádků");
    // The verb changes with the number too, so whole phrases are passed as the three forms.
    case CheckProblem::TooManyEntries:
      return QStringLiteral("seznam smí mít nejvýš %1 slov, ").arg(kMaxListEntries) +
             Counted(p.detail.toLongLong(), "další řádek se nepřečte", "další řádky se nepřečtou",
                     "dalších řádků se nepřečte");
    case CheckProblem::EmptyQuestion:
      return QStringLiteral("prázdná otázka, hra u tohoto slova skončí");
    case CheckProblem::EmptyAnswer:
      return QStringLiteral("prázdné slovo, není co psát");
    case CheckProblem::TooLong:
      return QStringLiteral("slovo je dlouhé ") +
             Counted(p.detail.toLongLong(), "písmeno", "písmena", "písmen") +
             QStringLiteral(", hra ukáže nejvýš tolik písmen, kolik má políček");
    case CheckProblem::UntypeableLetter:
      return QStringLiteral("znaky, které žák na české klávesnici nenapíše: ") + Quoted(p.detail);
    case CheckProblem::DuplicateQuestion:
      return QStringLiteral("stejná otázka už je na řádku ") + p.detail;
    case CheckProblem::BadTime:
      return QStringLiteral("špatný zápis času ") + Quoted(p.detail) +
             QStringLiteral(", má být *t:00:00");
    case CheckProblem::UnknownOption:
      return QStringLiteral("neznámá volba ") + Quoted(p.detail) +
             QStringLiteral(", hra ji přeskočí (volby jsou *mix, *english a *t:00:00)");
    case CheckProblem::DamagedEncoding:
      return QStringLiteral("poškozené znaky (neplatné UTF-8), uložte soubor znovu v UTF-8");
  }
  return {};
}

// Merges two sequences sorted by line, the entries and the problems, into one listing.
QStringList DescribeCheck(const QString& fileName, const ListCheckReport& report) {
  QStringList out;
  out << QStringLiteral("Seznam ") + Quoted(fileName);
  QStringList options;
  options << (report.mix ? QStringLiteral("slova v náhodném pořadí")
                         : QStringLiteral("slova po pořadí"));
  // Cuts off the leading "00:", so "00:05:30" is shown as "05:30".
  if (report.timeSetting)
    options << QStringLiteral("čas na hru ") + report.timeSetting->mid(3);
  else
    options << QStringLiteral("čas podle nastavení hry");
  if (report.english) options << QStringLiteral("hotová slova anglicky");
  out << QStringLiteral("Volby: ") + options.join(QStringLiteral(", "));

  auto problem = report.problems.begin();
  // The iterator only moves forward, so each problem is printed once; this depends on the order
  // set by CheckWordList.
  const auto problemsUpTo = [&](int line) {
    for (; problem != report.problems.end() && problem->line <= line; ++problem)
      out << QStringLiteral("  řádek %1: problém: ").arg(problem->line) + DescribeProblem(*problem);
  };
  for (const CheckedEntry& e : report.entries) {
    problemsUpTo(e.line - 1);
    // The three texts are filled in by one call, so a question that itself contains "%4" is
    // printed unchanged.
    out << QStringLiteral("  řádek %1: otázka %2, slovo %3 (%4)")
               .arg(e.line)
               .arg(Quoted(e.question), Quoted(e.answer),
                    Counted(e.answer.size(), "písmeno", "písmena", "písmen"));
    problemsUpTo(e.line);
  }
  // Prints what lies after the last entry, such as the line that stopped the reading and damage
  // further down.
  problemsUpTo(std::numeric_limits<int>::max());
  const qint64 problems = static_cast<qint64>(report.problems.size());
  out << QStringLiteral("Celkem ") +
             Counted(static_cast<qint64>(report.entries.size()), "slovo", "slova", "slov") +
             (problems == 0
                  ? QStringLiteral(", seznam je v pořádku.")
                  : QStringLiteral(", ") + Counted(problems, "problém", "problémy", "problémů") +
                        QStringLiteral("."));
  return out;
}

QString SpokenCheckSummary(const ListCheckReport& report) {
  const qint64 words = static_cast<qint64>(report.entries.size());
  if (report.clean())
    return QStringLiteral("Seznam je v pořádku, ") + Counted(words, "slovo", "slova", "slov");
  // front() needs at least one problem, which the return above ensures; thanks to the sorting it
  // is the one with the lowest line number.
  const CheckedProblem& first = report.problems.front();
  QString where = first.line > 0 ? QStringLiteral("řádek %1: ").arg(first.line) : QString();
  return QStringLiteral("Seznam má ") +
         Counted(static_cast<qint64>(report.problems.size()), "problém", "problémy", "problémů") +
         QStringLiteral(". ") + where + DescribeProblem(first);
}

}  // namespace hadanka
