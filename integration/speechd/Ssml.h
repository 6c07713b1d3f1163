// SPDX-License-Identifier: GPL-3.0-or-later
// The SSML speech-dispatcher sends: the text between the tags is spoken, the tags never are;
// a <mark name="..."/> splits the text, so that the module reports the mark when the speech
// before it has been heard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mluvix::speechd {

struct SpeechPiece {
  std::string text;  // UTF-8, entities decoded, tags removed
  std::string mark;  // the name of the mark that follows the text
  bool hasMark = false;
};

// Splits the message into the texts between its marks, in order; the last piece has no mark.
// Unknown tags are dropped (a tag that ends a paragraph, sentence or line, or a <break/>,
// leaves a space so that the words on either side stay apart); an unterminated tag drops the
// rest of the message; an unknown or malformed entity stays as written.
std::vector<SpeechPiece> parseSsml(std::string_view ssml);

}  // namespace mluvix::speechd
