// SPDX-License-Identifier: GPL-3.0-or-later
// Runs build/bin/mluvix as a user would, as a separate process, with MLUVIX_AUDIO_DEVICE=null
// unless the environment assignments given say otherwise.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace mluvix::testing {

struct ToolRun {
  int exitCode = -1;
  std::string output;
};

// args and env are already quoted for the shell. output holds standard output, and standard
// error too when withErrors.
inline ToolRun runMluvix(const std::string& args, const std::string& env = "",
                         bool withErrors = true) {
  const std::string command = "env MLUVIX_AUDIO_DEVICE=null " + env +
                              " " MLUVIX_BINARY_DIR "/bin/mluvix " + args +
                              (withErrors ? " 2>&1" : " 2>/dev/null");
  ToolRun r;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace mluvix::testing
