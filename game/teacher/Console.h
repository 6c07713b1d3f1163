// The teacher's tools print to a terminal: one line of UTF-8 text at a time. Their messages,
// and the game's about its results log, are wholly Czech, the system's reasons included.
#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdio>

namespace hadanka {

inline void PrintLine(FILE* stream, const QString& line) {
  const QByteArray utf8 = line.toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stream);
  std::fputc('\n', stream);
}

// Why a file operation failed, in Czech, from its errno (the system's own texts are English
// here: Debian installs no Czech translation of them by default).
inline QString CzechReason(int error) {
  switch (error) {
    case ENOSPC:
      return QStringLiteral("na disku není místo");
    case EDQUOT:
      return QStringLiteral("překročena kvóta místa na disku");
    case EFBIG:
      return QStringLiteral("soubor by byl větší, než systém dovolí");
    case EACCES:
      return QStringLiteral("chybí oprávnění");
    case EPERM:
      return QStringLiteral("soubor je chráněn proti změnám");
    case EROFS:
      return QStringLiteral("disk je jen pro čtení");
    case EISDIR:
      return QStringLiteral("na místě souboru je složka");
    case ENOTDIR:
      return QStringLiteral("část cesty není složka");
    case ENOENT:
      return QStringLiteral("složka neexistuje");
    case ELOOP:
      return QStringLiteral("je to symbolický odkaz, přes který se nezapisuje");
    case EIO:
      return QStringLiteral("chyba čtení nebo zápisu na disku");
    case ENAMETOOLONG:
      return QStringLiteral("název je příliš dlouhý");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("je otevřeno příliš mnoho souborů");
    case ENOMEM:
      return QStringLiteral("nedostatek paměti");
    case ETXTBSY:
    case EBUSY:
      return QStringLiteral("soubor právě používá jiný program");
    case EAGAIN:
      return QStringLiteral("soubor je dočasně nedostupný");
    case ESTALE:
      return QStringLiteral("síťový disk soubor ztratil");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("není to obyčejný soubor");
    default:
      return QStringLiteral("chyba systému číslo %1").arg(error);
  }
}

}  // namespace hadanka
