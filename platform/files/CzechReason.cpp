// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/CzechReason.h"

#include <cerrno>
#include <string>

namespace platform::files {

// Maps an errno value to a Czech phrase through a single switch and keeps no state, so the caller
// passes the number it saved from the failed call. The phrases start in lower case and have no
// full stop, because describeInCzech appends them after "PATH nelze přečíst: ".
std::string czechReason(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "na disku není místo";
    case EDQUOT:
      return "překročena kvóta místa na disku";
    case EFBIG:
      return "soubor by byl větší, než systém dovolí";
    case EACCES:
      return "chybí oprávnění";
    case EPERM:
      return "soubor je chráněn proti změnám";
    case EROFS:
      return "disk je jen pro čtení";
    case EISDIR:
      return "na místě souboru je složka";
    case ENOTDIR:
      return "část cesty není složka";
    case ENOENT:
      return "soubor nebo složka neexistuje";
    case ELOOP:
      return "symbolické odkazy tvoří smyčku";
    case EIO:
      return "chyba čtení nebo zápisu na disku";
    case ENAMETOOLONG:
      return "název je příliš dlouhý";
    case EMFILE:
    case ENFILE:
      return "je otevřeno příliš mnoho souborů";
    case ENOMEM:
      return "nedostatek paměti";
    case ETXTBSY:
    case EBUSY:
      return "soubor právě používá jiný program";
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so a second label for it would not
    // compile.
    case EAGAIN:
      return "soubor je dočasně nedostupný";
    case ESTALE:
      return "síťový disk soubor ztratil";
    case ENXIO:
    case ENODEV:
      return "není to obyčejný soubor";
    default:
      // Zero gets no special treatment: it gives "chyba systému číslo 0", so ask only after a
      // failure.
      return "chyba systému číslo " + std::to_string(errorNumber);
  }
}

}  // namespace platform::files
