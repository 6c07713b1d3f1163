// sd_mluvix: speech-dispatcher's output module for Mluvix. speech-dispatcher starts it with the
// path of its configuration file and talks to it over standard input and output; what it logs
// goes to standard error, which the server sends to the module's log file.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "integration/speechd/Module.h"

int main(int argc, char** argv) {
  // A server that goes away must not kill the module in the middle of a write; the write then
  // fails and the module ends when its input does.
  signal(SIGPIPE, SIG_IGN);
  const std::string configPath = argc > 1 ? argv[1] : "";
  const mluvix::speechd::ModuleConfig config = mluvix::speechd::readModuleConfig(configPath);
  // The engine, created later, reads its mode from here for the module's whole run.
  setenv("MLUVIX_FLOW", config.flow ? "1" : "0", 1);
  return mluvix::speechd::runModule(STDIN_FILENO, STDOUT_FILENO, config);
}
