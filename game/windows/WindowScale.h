// SPDX-License-Identifier: GPL-3.0-or-later
// Secondary windows at the game's size: in full screen the main window scales every control
// and font by one factor (Form1::Scale); a window shown over it grows by the same factor, so
// that its text is as large as the game's letters, but never beyond 95 % of the main window.
#pragma once

class QWidget;

namespace hadanka {

// The factor for a window of the given size (in pixels at factor 1) over owner: the owner's
// own factor when it is the game's main window, capped so that the window fits inside it;
// 1 otherwise.
double SecondaryScale(const QWidget* owner, int width, int height);

// Scales a window built at factor 1 by SecondaryScale: its fixed size, the geometry of every
// control in it and every font set on one of them.
void ScaleToOwner(QWidget* window, const QWidget* owner);

}  // namespace hadanka
