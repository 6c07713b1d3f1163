// SPDX-License-Identifier: GPL-3.0-or-later
// A folder whose disk is full, for the tests of what the results log and the report do then:
// a small tmpfs mounted over it where this process may mount (root, as in CI), else a limit on
// the size of the files this process writes (RLIMIT_FSIZE). Both undone when it goes.
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace hadanka::testing {

class FullDisk {
 public:
  FullDisk() {
    mounted_ =
        ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=16k") == 0;
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
  }
  ~FullDisk() {
    Free();
    if (mounted_) ::umount(QFile::encodeName(dir_.path()).constData());
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  QString FilePath(const QString& name) const { return dir_.filePath(name); }
  // Leaves no room: the tmpfs filled, or files limited to `limit` bytes.
  void Fill(qint64 limit) {
    if (mounted_) {
      QFile fill(dir_.filePath(QStringLiteral(".fill")));
      if (fill.open(QIODevice::WriteOnly))
        while (fill.write(QByteArray(4096, 'x')) > 0 && fill.flush()) {
        }
    } else {
      rlimit l = saved_;
      l.rlim_cur = static_cast<rlim_t>(limit);
      ::setrlimit(RLIMIT_FSIZE, &l);
    }
  }
  // Lifts the size limit (the tmpfs stays full).
  void Free() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // The reason the game and the report give for it.
  QString Reason() const {
    return mounted_ ? QStringLiteral("na disku není místo")
                    : QStringLiteral("soubor by byl větší, než systém dovolí");
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  rlimit saved_{};
};

}  // namespace hadanka::testing
