// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of a game being played, for the screenshots program: a word half typed with the
// clock counting down, and the window when the time has run out.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hadanka {

class Form1;

// Plays a short timed game in the window (sounds muted, the clock replaced and put back) and
// saves "hadanka-playing.png" and "hadanka-end.png" into folder through save.
bool SavePlayPictures(Form1& form, const QString& folder,
                      const std::function<bool(QWidget*, const QString&)>& save);

}  // namespace hadanka
