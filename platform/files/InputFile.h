// SPDX-License-Identifier: GPL-3.0-or-later
// Input files read safely. Every reader of a file a user or an administrator names (word
// lists, results logs, dictionaries, voices, settings) goes through here, so that no path can
// hang or exhaust the process:
//  - the path is opened without blocking (a FIFO with no writer does not wait for one) and
//    without becoming the controlling terminal;
//  - only a regular file is read; a folder, device, FIFO or socket is refused at once;
//  - at most a stated number of bytes is read; a longer file is refused, not cut.
// A refusal carries its kind, so that each program words it in its own language.
#pragma once

#include <cstddef>
#include <string>

namespace platform::files {

enum class InputProblem {
  None,
  Missing,     // no such file
  NotRegular,  // a folder, device, FIFO or socket
  TooLarge,    // longer than the limit the caller gave
  Unreadable,  // permission, I/O error, a symbolic link loop: errnoText says which
};

struct InputFile {
  std::string bytes;  // the whole file when problem is None
  InputProblem problem = InputProblem::None;
  std::string errnoText;  // the system's own reason for Unreadable (strerror)
  int errorNumber = 0;    // its errno, for a caller that words it in its own language
  bool ok() const { return problem == InputProblem::None; }
};

// Reads the whole regular file at path, at most maxBytes bytes of it.
InputFile readInputFile(const std::string& path, std::size_t maxBytes);

// The refusal in one English line naming the file: "PATH is not a regular file",
// "PATH is larger than 4 MB", "cannot read PATH: Permission denied". Empty when ok.
std::string describeInEnglish(const std::string& path, const InputFile& file, std::size_t maxBytes);

// The same in Czech, for the game and the teacher's tools: "soubor PATH neexistuje",
// "PATH není obyčejný soubor", "PATH je větší než 4 MB", "PATH nelze přečíst: chybí oprávnění".
std::string describeInCzech(const std::string& path, const InputFile& file, std::size_t maxBytes);

}  // namespace platform::files
