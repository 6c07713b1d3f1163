// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's tools print to a terminal: one line of UTF-8 text at a time. Their messages,
// and the game's about its results log, are wholly Czech, the system's reasons included.
#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "platform/files/CzechReason.h"

namespace hadanka {

inline void PrintLine(FILE* stream, const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stream);
  std::fputc('\n', stream);
}

// Why a file operation failed, in Czech, from its errno (the system's own texts are English
// here: Debian installs no Czech translation of them by default).
inline QString CzechReason(int error) {
  return QString::fromStdString(platform::files::czechReason(error));
}

}  // namespace hadanka
