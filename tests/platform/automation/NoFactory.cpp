// SPDX-License-Identifier: GPL-3.0-or-later
// A shared library that loads but exports no class factory.
extern "C" __attribute__((visibility("default"))) int NotAFactory() {
  return 0;
}
