// SPDX-License-Identifier: GPL-3.0-or-later
// What every engine verb of mluvix shares: the engine created by its ProgID like any client,
// with its dual interface and its tools interface, and the pipeline driven back to back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/api/AppInterface.h"
#include "engine/api/EngineTools.h"
#include "platform/automation/Automation.h"

namespace mluvix::tool {

struct EngineClient {
  platform::automation::Ref<platform::automation::Dispatch> object;
  platform::automation::Ref<IApp> app;
  platform::automation::Ref<IEngineTools> tools;
};

// Prints "mluvix VERB: WHAT: message (error N)" to standard error and returns 1.
int fail(const char* verb, const std::string& what, const platform::automation::Status& status);

// Creates "ozvik.app" and asks for both interfaces. Returns 0, or the exit code after saying
// what went wrong. A voice given (a name or a path, as SelectVoice takes it) is the one the
// engine loads at start-up instead of the configured one; SelectVoice of it then finds it
// loaded.
int connectEngine(const char* verb, EngineClient& client, const std::string& voice = {});

// Prints "mluvix VERB: warning: ..." when the loaded voice is damaged or has no units.
void warnAboutVoice(const char* verb, EngineClient& client);

// Runs pipeline passes back to back (letting device notices in between, without spinning)
// until the engine is idle. Returns 0, or the exit code after saying what went wrong; gives up
// after ten minutes, longer than the longest text the queue holds takes.
int runUntilIdle(const char* verb, EngineClient& client);

// Hands text to the engine (SayIt, or WaitAndSayIt when later) with its audio discarded as
// fast as it comes, and reports every word the queue cuts, empty ones included, in order.
int cutWords(const char* verb, EngineClient& client, const std::u16string& text, bool later,
             const std::function<void(std::u16string_view word, std::int32_t punctClass)>& onWord);

// A whole decimal integer within [lo, hi], or nullopt.
std::optional<long> parseInteger(const std::string& text, long lo, long hi);

}  // namespace mluvix::tool
