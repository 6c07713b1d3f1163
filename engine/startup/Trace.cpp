// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/startup/Trace.h"

#include <cstdlib>

namespace mluvix {

Trace::~Trace() {
  close();
}

void Trace::openFromEnvironment() {
  const char* path = std::getenv("MLUVIX_TRACE");
  if (path && *path) open(path);
}

void Trace::open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  // Append: several runs (or several processes) may share one trace file.
  file_ = std::fopen(path.c_str(), "a");
  start_ = std::chrono::steady_clock::now();
  if (file_) write("trace", "open");
}

void Trace::close() {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void Trace::event(std::string_view name, std::string_view details) {
  std::lock_guard lock(mutex_);
  write(name, details);
}

void Trace::write(std::string_view name, std::string_view details) {
  if (!file_) return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  // One event per line: line breaks inside the details are written as \n and \r.
  std::string line;
  line.reserve(name.size() + details.size() + 16);
  line += std::to_string(static_cast<long long>(ms * 10) / 10);
  line += '.';
  line += static_cast<char>('0' + static_cast<long long>(ms * 10) % 10);
  line += '\t';
  line += name;
  line += '\t';
  for (char c : details) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed line by line, so the trace survives a crash of the client.
  std::fflush(file_);
}

}  // namespace mluvix
