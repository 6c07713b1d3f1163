// SPDX-License-Identifier: GPL-3.0-or-later
// The built hadanka program run as a teacher runs it, for the tests of its command-line tools:
// its exit status and everything it printed (standard error too). HADANKA_PROGRAM names it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace hadanka::testing {

struct Outcome {
  int status = -1;
  std::string out;
};

// s quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// arguments are already quoted for the shell.
inline Outcome Hadanka(const std::string& arguments) {
  Outcome r;
  const std::string command = Quote(HADANKA_PROGRAM) + " " + arguments + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace hadanka::testing
