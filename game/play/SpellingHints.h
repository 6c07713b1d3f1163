// Spelling hints: when a pupil types a wrong letter that is one of the school's spelling
// pitfalls, the rule that decides it for this very word, as one short Czech sentence.
//
// The pitfalls: i/y and í/ý after hard, soft and "both-way" consonants (the vyjmenovaná slova
// and their families), ú/ů, ě/je (bě/bje, vě/vje, dě/dje, pě, mě/mně), voicing at the end of a
// word or before another consonant (dub: zní p, píše se b) and double letters at a prefix or a
// suffix (denní, nejjistější). The word is the right spelling, as the teacher wrote it; a hint
// explains it and never guesses: where the regular rule would give the other letter the word
// must be a listed exception, or no hint is given at all.
//
// What the rules know of words is data, not code (SpellingData below): the vyjmenovaná slova,
// their families, the exceptions and the prefixes (game data file "pravopis.txt"), and the
// longer forms that make a voiced or voiceless letter audible (duby for dub; "tvary.txt",
// written by the dictionary generator from hunspell-cs). Plain C++ over UTF-16 text, so that
// the generator and the measurement tools use the same rules as the game.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hadanka::spelling {

// The rule a hint gives, as the results log records it.
enum class Rule {
  HardConsonant,   // y after h, ch, k, r
  SoftConsonant,   // i after ž, š, č, ř, c, j, ď, ť, ň
  SoundOfDTN,      // di, ti, ni sound soft (ďi), dy, ty, ny hard
  ListedWord,      // y after b, f, l, m, p, s, v, z in a vyjmenované slovo or its family
  NotListedWord,   // i after those consonants in any other word
  Exception,       // a word spelt against the regular rule (kino, diktát, skútr)
  LongUAtStart,    // ú at the start of a word or of its stem after a prefix
  RingU,           // ů inside and at the end of a word
  JeAfterPrefix,   // bje, vje, dje where a prefix meets je (objet, vjezd, odjet)
  EWithoutPrefix,  // bě, vě, pě, mě, dě, tě, ně elsewhere
  MneInFamily,     // mně in the family of zapomenout, domnívat se
  Voicing,         // a voiced or voiceless letter that sounds like its pair
  DoubleLetter,    // two equal letters where a prefix or a suffix meets the stem
};

// The rule's name in the results log: ASCII, stable.
std::string_view RuleId(Rule rule);
std::optional<Rule> RuleFromId(std::string_view id);
// A short Czech name of the rule for the teacher ("tvrdé y po tvrdé souhlásce").
std::u16string_view RuleName(Rule rule);

struct Hint {
  Rule rule{};
  std::u16string sentence;  // lower case, without a full stop: as a teacher reads it
  std::u16string spoken;    // the same with the game's names of the letters it names ("pé")
};

// How a key of the data file matches a word (the keys of the pronunciation dictionary):
// "slovo" the whole word, "slov*" its beginning, "*ovo" its end, "*lov*" any part.
struct WordKey {
  std::u16string text;  // without the asterisks, lower case
  bool atStart = true;  // no leading asterisk
  bool atEnd = true;    // no trailing asterisk
  // The positions in word where the key matches (its first letter).
  std::vector<std::size_t> matches(std::u16string_view word) const;
};
WordKey ParseWordKey(std::u16string_view key);

// What the rules know of words.
struct SpellingData {
  struct Member {
    WordKey key;
    std::u16string family;  // the vyjmenované slovo it belongs to
  };
  std::vector<std::u16string> listedWords;  // the vyjmenovaná slova themselves
  std::vector<Member> families;             // y-words and y-parts with their family
  std::vector<Member> mneFamilies;          // mně-words and parts with their family
  std::vector<WordKey> exceptions;          // spelt against the rule
  std::vector<WordKey> natives;             // native parts that an exception's part holds
  std::vector<std::u16string> prefixes;     // longest first
  // Longer forms: a word and the forms that let a pitfall letter of it be heard.
  std::map<std::u16string, std::vector<std::u16string>, std::less<>> longerForms;
};

// The fields of a line, separated by spaces and tabs.
std::vector<std::u16string> SplitFields(std::u16string_view line);

// Reads the rules file. Lines (UTF-8, "#" starts a comment):
//   v SLOVO          a vyjmenované slovo
//   r KLÍČ SLOVO     a word or part of the family of the vyjmenované SLOVO
//   m KLÍČ SLOVO     a word or part with mně, of the family of SLOVO
//   x KLÍČ           a word or part spelt against the regular rule
//   n KLÍČ           a native word or part that holds an exception's part (nikdo: *nik*);
//                    of the two, the longer match decides, a tie goes to the native one
//   p PŘEDPONA       a prefix
// Unknown or malformed lines are reported in errors ("line N: …") and skipped.
void ReadRulesFile(std::u16string_view text, SpellingData& data, std::vector<std::string>* errors);
// Reads the table of longer forms: "slovo tvar [tvar…]" a line.
void ReadFormsFile(std::u16string_view text, SpellingData& data);

// The hint for a wrong letter: word as written (any case; several words separated by spaces
// or hyphens are taken one by one), cell its index, typed the letter the pupil typed (not the
// right one: the game's letter comparison has already refused it). No hint: no rule is sure.
std::optional<Hint> HintFor(const SpellingData& data, std::u16string_view word, std::size_t cell,
                            char16_t typed);

// A pitfall of a word: a cell, a wrong letter that would fall into it, and its hint (none
// where no rule is sure).
struct Pitfall {
  std::size_t cell = 0;
  char16_t typed = 0;
  std::optional<Hint> hint;
};
// Every pitfall of the word (PitfallCells) with its hint, in cell order.
std::vector<Pitfall> PitfallsOf(const SpellingData& data, std::u16string_view word);

// The cells of a word where the school's pitfalls lie, whether the rules can explain them or
// not: i/y after a consonant, ú/ů, ě after b, v, p, m, d, t, n and je after them, a voiced or
// voiceless letter that sounds like its pair, a double letter. For each such cell, the wrong
// letter a pupil would most likely type.
std::vector<std::pair<std::size_t, char16_t>> PitfallCells(std::u16string_view word);

// Positions in a lower-case word where a letter of a voicing pair (or "ch") sounds like its
// pair: at the end, or before an obstruent that decides its voicing. For "ch" the position of
// its "c".
std::vector<std::size_t> VoicingPositions(std::u16string_view word);

// Whether the form lets the pitfall letter at position pos of word be heard: the same letter,
// followed by a vowel, after the same consonants (the vowels may differ: mráz, mrazu).
bool FormShowsLetter(std::u16string_view word, std::size_t pos, std::u16string_view form);

}  // namespace hadanka::spelling
