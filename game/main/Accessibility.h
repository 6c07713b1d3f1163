// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns about the game's controls. A label given a prefix (a
// status panel) is a list item, which Orca reads by its name alone, with no role after it,
// named "<prefix>: <text>" (or "<prefix>: <empty text>" while it shows nothing, or its own
// accessible name while it has one), and follows every change of its text; a picture button is a
// push button named by its own accessible name or else its tooltip, whose press action clicks it.
// The game's windows show only their visible controls: the main window as a frame, the others as
// dialogs.
#pragma once

#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace hadanka {

// Installs the accessibility factory once per process.
void InstallAccessibility();

// Given before anything asks for the label's accessible interface (Qt keeps the first one
// made; setting an accessible name or description makes one).
void SetAccessiblePrefix(QLabel* label, const QString& prefix, const QString& whenEmpty);

// For a prefixed label that shows the question: what the game says after the text shown, given
// that text, or nothing; the name then ends in it, "Otázka: Kdo štěká, 3 písmena", as the game
// says it ("Kdo štěká. 3") where no screen reader reads the question, or "Otázka: Konec hry,
// počet bodů 5". It is asked each time the name is (a question shown again, or the greeting,
// which is no word's question, is named without one).
using NameDetail = std::function<QString(const QString& shown)>;
void SetAccessibleDetail(QLabel* label, NameDetail detail);

// "1 písmeno", "3 písmena", "5 písmen".
QString LettersText(int count);

// A letter cell (box and its letter label, index from 0) as a screen reader meets it: one
// object, a list item (Orca names no role for it), named by its letter and its place, "O 2",
// or "prázdné 2" while it has no letter: a cursor move is that one short announcement (under
// a second at Orca's default rate; "prázdné, 2. písmeno z 5" took two). The number of cells
// is in the question's name, and is the place End reaches. The box around it is a filler without a
// name (Qt's Client role, AT-SPI's filler), so that moving between cells says nothing more. A name
// given to the label for a while (a hint's flashing letters) stands for the letter.
void SetCellAccessibility(QWidget* box, QLabel* letter, int index);

// The name a cell is read by: letter ("" for none), place counted from 0.
QString CellAccessibleName(const QString& letter, int index);

}  // namespace hadanka
