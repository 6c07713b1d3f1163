// SPDX-License-Identifier: GPL-3.0-or-later
// A trace for whoever debugs a client: when MLUVIX_TRACE names a file, one line per event is
// appended to it: "<milliseconds since the engine started>\t<event>\t<details>". Costs a
// branch when the variable is unset.
//
// Used on the engine's thread, except event(), which the tick watchdog's thread calls too:
// open, close and event hold a mutex; enabled() is read on the engine's thread only.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace mluvix {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void openFromEnvironment();  // MLUVIX_TRACE
  void open(const std::string& path);
  void close();
  bool enabled() const { return file_ != nullptr; }
  // event: a short word ("call", "cut", "render", "open", ...); details: UTF-8, one line.
  void event(std::string_view event, std::string_view details);

 private:
  void write(std::string_view event, std::string_view details);  // with mutex_ held

  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace mluvix
