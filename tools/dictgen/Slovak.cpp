// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Slovak.h"

#include <algorithm>
#include <array>

#include "tools/dictgen/Voicing.h"

namespace mluvix::dictgen {

namespace {

// Words whose de, te, ne, le stay hard in Slovak: the native exceptions (ten, tento, teraz,
// jeden, vtedy), and loan words by the part that marks them.
constexpr std::array<std::u16string_view, 9> kHardWords{
    u"ten", u"tento", u"tenže", u"teraz", u"jeden", u"jedenkrát", u"vtedy", u"odteraz", u"dovtedy"};
constexpr std::array<std::u16string_view, 34> kLoanParts{
    u"tele",
    u"teo",
    u"tech",
    u"tém",
    u"tema",
    u"text",
    u"term",
    u"tenis",
    u"test",
    u"demo",
    u"dekan",
    u"detai",
    u"detek",
    u"design",
    u"energ",
    u"gene",
    u"model",
    u"moder",
    u"neón",
    u"nerv",
    u"neutr",
    u"leg",
    u"lekci",
    u"líder",
    u"lexik",
    u"liter",
    u"lini",
    u"klini",
    u"polit",
    u"tenor",
    u"detské" /* soft ď, hard: long é follows */,
    u"ideál",
    u"ideo",
    u"akadem"};

bool containsAny(std::u16string_view word, auto const& list) {
  return std::any_of(list.begin(), list.end(), [&](std::u16string_view p) {
    return word.find(p) != std::u16string_view::npos;
  });
}

}  // namespace

std::u16string RespellSlovak(std::u16string_view word) {
  std::u16string out(word);
  const bool hard = std::find(kHardWords.begin(), kHardWords.end(), word) != kHardWords.end() ||
                    containsAny(word, kLoanParts);
  if (!hard) {
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      const char16_t c = out[i], next = out[i + 1];
      if ((c == u'd' || c == u't' || c == u'n') && next == u'e') out[i + 1] = u'ě';
      if (c == u'l' && (next == u'e' || next == u'i' || next == u'í')) out[i] = u'ľ';
    }
  }
  // -nie and -die end native Slovak nouns: the Czech ear's loan ending must not harden them.
  if (out.ends_with(u"nie") || out.ends_with(u"die")) return RespellVoicing(out);
  return RespellByEar(out);
}

std::vector<std::u16string> SlovakNativeEndings() {
  return {u"*nie", u"*die"};
}

GeneratorLimits SlovakLimits() {
  GeneratorLimits limits;
  limits.wholeWordMinCount = 1;
  return limits;
}

void MakeSlovak(GeneratorInput& input) {
  input.respell = RespellSlovak;
  input.lastLines = SlovakSoftLines();
  input.leftOutLoanKeys = SlovakNativeEndings();
}

std::vector<DictionaryLine> SlovakSoftLines() {
  // The hard words and loan parts first, each kept as it is written (the first line that
  // matches ends the search), then the soft pairs.
  std::vector<DictionaryLine> lines;
  for (std::u16string_view w : kHardWords) lines.push_back({std::u16string(w), std::u16string(w)});
  for (std::u16string_view p : kLoanParts)
    lines.push_back({u"*" + std::u16string(p) + u"*", std::u16string(p)});
  for (const auto& [key, soft] : {std::pair{u"*de*", u"dě"},
                                  {u"*te*", u"tě"},
                                  {u"*ne*", u"ně"},
                                  {u"*le*", u"ľe"},
                                  {u"*li*", u"ľi"},
                                  {u"*lí*", u"ľí"}})
    lines.push_back({key, soft});
  return lines;
}

}  // namespace mluvix::dictgen
