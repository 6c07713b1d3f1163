// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the secondary windows for the screenshots program: the word-list chooser with
// one list selected, and the time setting window.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hadanka {

class Form1;

// Saves "hadanka-file.png" (the chooser over the lists of listFolder) and "hadanka-set.png"
// (the time window showing two minutes) into folder through save.
bool SaveWindowPictures(Form1& form, const QString& listFolder, const QString& folder,
                        const std::function<bool(QWidget*, const QString&)>& save);

}  // namespace hadanka
