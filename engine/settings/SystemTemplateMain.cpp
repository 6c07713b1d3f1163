// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix-settings-template FILE: writes the system's vetra.ini as installed (every key of the
// table commented out at its default). Run by the build, not installed.
#include <cstdio>
#include <fstream>

#include "engine/settings/Setting.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: mluvix-settings-template FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << mluvix::SystemSettingsTemplate();
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
