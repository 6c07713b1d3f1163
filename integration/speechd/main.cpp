// SPDX-License-Identifier: GPL-3.0-or-later
// sd_mluvix: speech-dispatcher's output module for Mluvix. speech-dispatcher starts it with the
// path of its configuration file and talks to it over standard input and output; what it logs
// goes to standard error, which the server sends to the module's log file.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "integration/speechd/Module.h"
#include "mluvix/Version.h"

int main(int argc, char** argv) {
  // Options for a person at a terminal; speech-dispatcher passes only the configuration path.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("sd_mluvix " MLUVIX_VERSION);
    return 0;
  }
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts(
        "usage: sd_mluvix [CONFIG-FILE]   (started by speech-dispatcher)\n"
        "       sd_mluvix --help | --version");
    return 0;
  }
  // A server that goes away must not kill the module in the middle of a write; the write then
  // fails and the module ends when its input does.
  signal(SIGPIPE, SIG_IGN);
  const std::string configPath = argc > 1 ? argv[1] : "";
  const mluvix::speechd::ModuleConfig config = mluvix::speechd::readModuleConfig(configPath);
  // The engine, created later, reads its mode from here for the module's whole run.
  setenv("MLUVIX_FLOW", config.flow ? "1" : "0", 1);
  return mluvix::speechd::runModule(STDIN_FILENO, STDOUT_FILENO, config);
}
