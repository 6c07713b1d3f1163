// `hadanka --check --rady LIST...`: beside the list check, every word of the list with the
// spelling pitfalls it holds and the sentence the game would say for each, so that a teacher
// can read them before a lesson with "*rady".
#pragma once

#include <QStringList>

#include "game/play/SpellingHints.h"
#include "game/teacher/ListCheck.h"

namespace hadanka {

// Lines in Czech: a heading, then a line for each entry ("ř. 3 DUB") and an indented line for
// each pitfall: the cell counted from 1, its letter, the likely wrong letter, and the sentence
// in quotes or "bez rady" where the game says nothing.
QStringList DescribeHints(const QString& fileName, const ListCheckReport& report,
                          const spelling::SpellingData& data);

}  // namespace hadanka
