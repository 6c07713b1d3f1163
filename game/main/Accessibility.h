// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology learns about the game's controls. A label given a prefix is
// announced as "<prefix>: <text>" (or "<prefix>: <empty text>" while it shows nothing), and
// follows every change of its text; a picture button is a push button named by its own
// accessible name or else its tooltip, whose press action clicks it. The game's windows show
// only their visible controls: the main window as a frame, the others as dialogs.
#pragma once

#include <QString>

class QLabel;

namespace hadanka {

// Installs the accessibility factory once per process.
void InstallAccessibility();

void SetAccessiblePrefix(QLabel* label, const QString& prefix, const QString& whenEmpty);

}  // namespace hadanka
