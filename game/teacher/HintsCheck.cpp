/*
 * Turns the entries of a finished list check into Czech lines about their spelling pitfalls,
 * looked up word by word in the spelling data. An English list ends after one explanatory line,
 * while a list without *rady is still described in full.
 */
#include "game/teacher/HintsCheck.h"

#include <QFileInfo>

#include "game/play/SpellingHintsData.h"

namespace hadanka {

QStringList DescribeHints(const QString& fileName, const ListCheckReport& report,
                          const spelling::SpellingData& data) {
  QStringList lines{QStringLiteral("Rady pro seznam „%1“:").arg(QFileInfo(fileName).fileName())};
  if (report.english) {  // the rules are those of Czech spelling
    lines << QStringLiteral("  seznam je anglický (*english), rady se v něm nedávají");
    return lines;
  }
  if (!report.spellingHints)  // the teacher may be deciding whether to add it
    lines << QStringLiteral("  seznam nemá řádek *rady, hra tyto rady neřekne");
  for (const CheckedEntry& entry : report.entries) {
    // CheckWordList has already cut the answer to the game's cells, so only letters that the game
    // shows are looked at.
    const auto pitfalls = spelling::PitfallsOf(data, ToU16(entry.answer));
    QString head = QStringLiteral("ř. %1 %2").arg(entry.line).arg(entry.answer);
    if (pitfalls.empty()) {
      lines << head + QStringLiteral(": bez pravopisných úskalí");
      continue;
    }
    lines << head;
    for (const auto& p : pitfalls) {
      // The cell counts from 0 here and from 1 in print: cell 2 is the "3. písmeno".
      const QString letter = entry.answer.mid(static_cast<qsizetype>(p.cell), 1);
      const QString typed = QString(QChar(p.typed)).toUpper();
      QString line =
          QStringLiteral("  %1. písmeno %2 (místo %3): ").arg(p.cell + 1).arg(letter, typed);
      line += p.hint ? QStringLiteral("„%1“").arg(ToQString(p.hint->sentence))
                     : QStringLiteral("bez rady");
      lines << line;
    }
  }
  return lines;
}

}  // namespace hadanka
