// The table of longer forms for the game's spelling hints: for a word whose voiced or
// voiceless letter sounds like its pair (dub: zní p), a form of the same word in which the
// letter stands before a vowel and is heard as written (duby). The forms come from the
// hunspell-cs suffix rules of the word's own entry; a word whose vowel changes (mráz, mrazu;
// sníh, sněhu) is looked up among the other entries.
//
// The table file: UTF-8, one word a line, "slovo tvar [tvar…]" (a form for each pitfall
// letter, in the word's order, each once), the words sorted; only words with a form.
#pragma once

#include <string>
#include <vector>

#include "tools/dictgen/Affixes.h"

namespace mluvix::dictgen {

struct LongerForms {
  std::u16string word;
  std::vector<std::u16string> forms;
};

// For every lower-case entry of Czech letters with at least one such letter and a form for it.
std::vector<LongerForms> MakeLongerForms(const AffixFile& affixes,
                                         const std::vector<DictionaryEntry>& entries);

// The best form for the letter at pos among candidates: the shortest, then the one whose
// vowel after the letter comes first in "yuaeiěoáéíýůú" (duby before dubu and dube).
std::u16string BestForm(std::u16string_view word, std::size_t pos,
                        const std::vector<std::u16string>& candidates);

std::string FormatLongerForms(const std::vector<LongerForms>& table);

}  // namespace mluvix::dictgen
