// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix cut [--later] TEXT: the words the engine cuts from TEXT, one line each as
// "|word|<TAB>class", in the order the pipeline cuts them; an empty word prints as "||". With
// --later the text is queued with WaitAndSayIt on the idle engine (every word by the full
// rule) instead of SayIt. Nothing is spoken: the audio is discarded as fast as it comes.
#include <cstdio>
#include <string>

#include "platform/text/Text.h"
#include "tools/mluvix/EngineClient.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

int verbCut(const Args& args) {
  bool later = false;
  std::size_t i = 0;
  if (i < args.size() && args[i] == "--later") {
    later = true;
    ++i;
  }
  if (args.size() - i != 1) {
    std::fputs("usage: mluvix cut [--later] TEXT\n", stderr);
    return 2;
  }
  EngineClient client;
  if (int rc = connectEngine("cut", client)) return rc;
  const int rc = cutWords("cut", client, platform::text::fromUtf8(args[i]), later,
                          [](std::u16string_view word, std::int32_t punctClass) {
                            const std::string line = "|" + platform::text::toUtf8(word) + "|\t" +
                                                     std::to_string(punctClass) + "\n";
                            std::fputs(line.c_str(), stdout);
                          });
  std::fflush(stdout);
  return rc;
}

}  // namespace mluvix::tool
