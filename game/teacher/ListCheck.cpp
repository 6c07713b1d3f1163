// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/teacher/ListCheck.h"

#include <algorithm>
#include <limits>
#include <map>

#include "game/speech/Module1.h"
#include "game/wordlist/WordList.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

// Questions are the same when they differ only in case or in outer spaces: " Pes " and "pes" share
// a key.
QString QuestionKey(const QString& question) {
  return question.trimmed().toCaseFolded();
}

QString Quoted(const QString& s) {
  return QStringLiteral("„") + EscapeControls(s) + QStringLiteral("“");
}

}  // namespace

// Escape (U+001B) becomes "\x1B" and the bell (U+0007) "\x07", padded to two digits. A backslash
// already in the text stays as it is, so the result is for reading and cannot be turned back.
QString EscapeControls(const QString& s) {
  QString out;
  out.reserve(s.size());
  // The loop goes by UTF-16 units. Surrogates lie outside both escaped ranges, so characters
  // beyond U+FFFF come through whole.
  for (QChar c : s) {
    const char16_t u = c.unicode();
    // C0 and C1 controls and DEL: a NUL or an escape sequence must not reach a terminal raw.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
      out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    else
      out += c;
  }
  return out;
}

// Judges one UTF-16 unit. A combining accent on its own is refused, as is each half of a surrogate
// pair; accented letters pass only in their composed form.
bool IsTypeableOnCzechKeyboard(QChar c) {
  const char16_t u = c.unicode();
  // The main block of the Czech keyboard reaches every printable ASCII character (some with
  // AltGr), the space included.
  if (u >= 0x20 && u <= 0x7E) return true;
  // Letters with the keyboard's own keys and its dead keys (háček, čárka, kroužek, vokáň,
  // přehláska), both cases: Czech, and Slovak for lists of Slovak words.
  static const QString kLetters =
      QString::fromUtf8("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽäĺľôŕÄĹĽÔŔöüÖÜ§");
  // The comparison minds case, which is why the string spells out both cases of each letter.
  return kLetters.contains(c);
}

// One pass over the classified lines collects options, entries and problems; the problems are
// sorted at the end. An entry with problems stays in the report, so it is still listed and spoken
// about. The parameter cells is the greatest number of letters an answer keeps.
ListCheckReport CheckWordList(std::string_view bytes, int cells) {
  ListCheckReport report;
  // The lines as the game's own reader classifies them: the grammar is the reader's, the
  // check only adds what a teacher should know of each record.
  const ListLines lines = ReadListLines(bytes);
  report.encoding = lines.encoding;
  std::map<QString, int> firstLineOfQuestion;
  const auto add = [&](int line, CheckProblem kind, QString detail = {}) {
    report.problems.push_back({line, kind, std::move(detail)});
  };

  for (std::size_t index = 0; index < lines.lines.size(); ++index) {
    const ListLine& line = lines.lines[index];
    const int number = line.number;
    // Reported beside whatever the line's kind brings, so a damaged line can have several
    // problems.
    if (line.damaged) add(number, CheckProblem::DamagedEncoding);
    switch (line.kind) {
      case ListLineKind::Mix:
        report.mix = true;
        break;
      case ListLineKind::English:
        report.english = true;
        break;
      case ListLineKind::SpellingHints:
        report.spellingHints = true;
        break;
      case ListLineKind::Time:
        // A later time line replaces an earlier one.
        report.timeSetting = line.timeSetting;
        break;
      case ListLineKind::BadTime:
        add(number, CheckProblem::BadTime, line.text);
        break;
      case ListLineKind::UnknownOption:
        add(number, CheckProblem::UnknownOption, line.text);
        break;
      // These lines get no problem of their own; the line that stopped the reading tells how many
      // there are.
      case ListLineKind::NotRead:
        break;
      case ListLineKind::Blank:
      case ListLineKind::NoSemicolon: {
        // Counts the lines with text after this one. A blank line followed by two of them gives
        // BlankLine and NotRead with "2"; a blank line at the end gives nothing. A missing
        // semicolon is reported even on the last line.
        const qint64 after = lines.NonBlankAfter(index);
        if (line.kind == ListLineKind::NoSemicolon)
          add(number, CheckProblem::NoSemicolon, line.text);
        else if (after > 0)  // blank lines at the very end stop nothing that matters
          add(number, CheckProblem::BlankLine);
        if (after > 0) add(number, CheckProblem::NotRead, QString::number(after));
        break;
      }
      case ListLineKind::OverLimit:
        // The added 1 is this line itself: with three more lines of text after it, four are not
        // read.
        add(number, CheckProblem::TooManyEntries, QString::number(lines.NonBlankAfter(index) + 1));
        break;
      case ListLineKind::Entry: {
        // The answer as the cells show it: cut to the cells the game has.
        CheckedEntry entry{number, line.question, line.word.left(cells)};
        if (entry.question.isEmpty()) add(number, CheckProblem::EmptyQuestion);
        if (entry.answer.isEmpty()) add(number, CheckProblem::EmptyAnswer);
        // Measured on the word as written, since the entry is already cut: with 20 cells, a word
        // of 23 letters keeps 20 and is reported with "23".
        if (line.word.size() > cells)
          add(number, CheckProblem::TooLong, QString::number(line.word.size()));
        // Looks at the whole word, also at letters past the last cell, and collects each offending
        // character once, in order of appearance.
        QString untypeable;
        for (QChar c : line.word)
          // A replacement character stands for damaged bytes, which are named as such.
          if (!IsTypeableOnCzechKeyboard(c) && c != QChar::ReplacementCharacter &&
              !untypeable.contains(c))
            untypeable += c;
        if (!untypeable.isEmpty()) add(number, CheckProblem::UntypeableLetter, untypeable);
        // Empty questions have their own problem; compared here, the second one would be reported
        // as a duplicate too.
        if (!entry.question.isEmpty()) {
          const auto [it, fresh] = firstLineOfQuestion.emplace(QuestionKey(entry.question), number);
          if (!fresh) add(number, CheckProblem::DuplicateQuestion, QString::number(it->second));
        }
        report.entries.push_back(std::move(entry));
        break;
      }
    }
  }
  // The game would end at once: nothing to play is a problem, not a clean list.
  if (report.entries.empty()) add(0, CheckProblem::NoEntries);
  // DescribeCheck walks the problems once in this order and SpokenCheckSummary reads out the
  // first, so both depend on the sort. Being stable, it keeps the problems of one line as they
  // were found, such as BlankLine before NotRead.
  std::stable_sort(report.problems.begin(), report.problems.end(),
                   [](const CheckedProblem& a, const CheckedProblem& b) {
                     // A problem of the whole file comes last, after the lines.
                     const auto key = [](const CheckedProblem& p) {
                       return p.line == 0 ? std::numeric_limits<int>::max() : p.line;
                     };
                     return key(a) < key(b);
                   });
  return report;
}

// What p.detail holds depends on the kind: a count for the kinds that call toLongLong, a line
// number for a duplicate, otherwise the offending text. Text from the list passes through Quoted,
// which escapes control characters.
QString DescribeProblem(const CheckedProblem& p) {
  switch (p.kind) {
    case CheckProblem::NoSemicolon:
      return QStringLiteral("chybí středník mezi otázkou a slovem, hra tady přestane seznam číst");
    case CheckProblem::BlankLine:
      return QStringLiteral("prázdný řádek, hra tady přestane seznam číst");
    case CheckProblem::NotRead:
      return QStringLiteral("další řádky se nepřečtou: ") +
             Counted(p.detail.toLongLong(), "řádek", "řádky", "řádků");
    // The three forms are whole clauses because adjective, noun and verb all change with the
    // number in Czech.
    case CheckProblem::TooManyEntries:
      return QStringLiteral("seznam smí mít nejvýš ") +
             Counted(kMaxListEntries, "slovo", "slova", "slov") + QStringLiteral(", ") +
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
             QStringLiteral(", hra ji přeskočí (volby jsou *mix, *english, *rady a *t:00:00)");
    case CheckProblem::NoEntries:
      return QStringLiteral(
          "v seznamu není žádné slovo, hra by hned skončila (každý řádek má mít otázku, středník "
          "a slovo)");
    case CheckProblem::DamagedEncoding:
      return QStringLiteral("poškozené znaky (neplatné UTF-8), uložte soubor znovu v UTF-8");
  }
  // Reached only by a value outside the enumeration. With no default in the switch, a compiler can
  // warn about a new kind that has no sentence yet.
  return {};
}

QStringList DescribeCheck(const QString& fileName, const ListCheckReport& report) {
  QStringList out;
  out << QStringLiteral("Seznam ") + Quoted(fileName);
  QStringList options;
  options << (report.mix ? QStringLiteral("slova v náhodném pořadí")
                         : QStringLiteral("slova po pořadí"));
  // mid(3) drops the "*t:" in front, so "*t:05:00" is printed as "05:00".
  if (report.timeSetting)
    options << QStringLiteral("čas na hru ") + report.timeSetting->mid(3);
  else
    options << QStringLiteral("čas podle nastavení hry");
  if (report.english) options << QStringLiteral("hotová slova anglicky");
  if (report.spellingHints) options << QStringLiteral("rady k pravopisu");
  if (report.encoding == ListEncoding::Utf16) options << QStringLiteral("kódování UTF-16");
  out << QStringLiteral("Volby: ") + options.join(QStringLiteral(", "));

  auto problem = report.problems.begin();
  // The iterator is shared by all calls and only moves forward, so each problem is printed once,
  // beside its line.
  const auto problemsUpTo = [&](int line) {
    for (; problem != report.problems.end() && problem->line <= line; ++problem)
      out << (problem->line > 0 ? QStringLiteral("  řádek %1: problém: ").arg(problem->line)
                                : QStringLiteral("  problém: ")) +
                 DescribeProblem(*problem);
  };
  for (const CheckedEntry& e : report.entries) {
    problemsUpTo(e.line - 1);
    out << QStringLiteral("  řádek %1: otázka %2, slovo %3 (%4)")
               .arg(e.line)
               .arg(Quoted(e.question), Quoted(e.answer),
                    Counted(e.answer.size(), "písmeno", "písmena", "písmen"));
    problemsUpTo(e.line);
  }
  // Prints what is left: problems after the last entry and the one of the whole file.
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
  // Answered first because front() below needs at least one problem.
  if (report.clean())
    return QStringLiteral("Seznam je v pořádku, ") + Counted(words, "slovo", "slova", "slov");
  const CheckedProblem& first = report.problems.front();
  // Only the first problem is spoken, which after the sort is the one on the lowest line. A
  // problem of the whole file has no line to name, so the prefix stays empty.
  QString where = first.line > 0 ? QStringLiteral("řádek %1: ").arg(first.line) : QString();
  return QStringLiteral("Seznam má ") +
         Counted(static_cast<qint64>(report.problems.size()), "problém", "problémy", "problémů") +
         QStringLiteral(". ") + where + DescribeProblem(first);
}

}  // namespace hadanka
