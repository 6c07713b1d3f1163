// SPDX-License-Identifier: GPL-3.0-or-later
// The verbs of the mluvix tool. Each takes the arguments after the verb and returns the
// process exit code; errors go to standard error. Text arguments and output are UTF-8.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace mluvix::tool {

using Args = std::vector<std::string>;
// The command line as it is (the chain of `call` may be tens of thousands of words long).
using ArgList = std::span<char* const>;

int verbRegister(const Args& args);    // register [--system] [LIBRARY]
int verbUnregister(const Args& args);  // unregister [--system]
int verbCall(ArgList args);            // call METHOD [ARG...] [-- METHOD ARG...]...
int verbCut(const Args& args);         // cut [--later] TEXT
int verbUnits(const Args& args);    // units [--class N] [--tempo T] [--voice V] [--dict F] WORD...
int verbNumbers(const Args& args);  // numbers TEXT
int verbRender(const Args& args);   // render [options] UNITSTRING...
int verbSay(const Args& args);      // say [options] (TEXT | -f FILE | --stdin) [-w FILE.wav]

}  // namespace mluvix::tool
