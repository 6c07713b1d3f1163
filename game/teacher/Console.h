// The teacher's tools print to a terminal: one line of UTF-8 text at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace hadanka {

inline void PrintLine(FILE* stream, const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stream);
  std::fputc('\n', stream);
}

}  // namespace hadanka
