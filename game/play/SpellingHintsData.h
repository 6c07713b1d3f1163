// The spelling hints' data as the game ships it: the folder "rady" of the game's data
// (GameFolder) holds the rules (pravopis.txt) and the longer forms (tvary.txt).
#pragma once

#include <QString>
#include <memory>

#include "game/play/SpellingHints.h"

namespace hadanka {

// Reads both files of folder (without a trailing separator). Null when a file cannot be read
// or the rules have a bad line: error then says which, in Czech, for the teacher.
std::shared_ptr<const spelling::SpellingData> LoadSpellingData(const QString& folder,
                                                               QString* error = nullptr);

// The data beside the game (GameFolder() + "/rady"), read once for each folder; null when it
// cannot be read (said once on standard error).
std::shared_ptr<const spelling::SpellingData> ShippedSpellingData(QString* error = nullptr);

QString ToQString(std::u16string_view text);
std::u16string ToU16(const QString& text);

}  // namespace hadanka
