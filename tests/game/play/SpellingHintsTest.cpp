// The spelling hints over the shipped data (game/data): the rule and sentence for each pitfall
// of the shipped lists' words, every vyjmenované slovo and a sample of its families, loan
// words and exceptions that must never get the regular rule, and the places where no rule is
// sure and the game must stay silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "game/play/SpellingHints.h"
#include "platform/text/Text.h"

namespace hadanka::spelling {
namespace {

namespace fs = std::filesystem;
using platform::text::fromUtf8;
using platform::text::toUtf8;

// Binary mode keeps the bytes as they stand, line ends included, until fromUtf8 decodes the whole
// text at once. A file that cannot be opened reads as an empty text, with no error raised here.
std::u16string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return fromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The tables are read once, at the first call, and then shared read-only by the tests. A failed
// expectation inside the lambda is therefore reported in whichever test happens to call this
// first.
const SpellingData& shipped() {
  static const SpellingData data = [] {
    SpellingData d;
    std::vector<std::string> errors;
    ReadRulesFile(readText(MLUVIX_SOURCE_DIR "/game/data/pravopis.txt"), d, &errors);
    // The message after << is built only when the expectation fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ReadFormsFile(readText(MLUVIX_SOURCE_DIR "/game/data/tvary.txt"), d);
    return d;
  }();
  return data;
}

// "cell typed rule" for every pitfall of the word, cell counted from 1, "-" for no hint.
std::vector<std::string> describe(std::string_view word) {
  std::vector<std::string> out;
  // The cell in a pitfall counts from 0, hence the + 1: in sešit the i at index 3 with y typed
  // becomes "4 y mekka-souhlaska".
  for (const auto& p : PitfallsOf(shipped(), fromUtf8(word)))
    out.push_back(std::to_string(p.cell + 1) + " " + toUtf8(std::u16string(1, p.typed)) + " " +
                  (p.hint ? std::string(RuleId(p.hint->rule)) : "-"));
  return out;
}

// Cells count from 1 here, as a reader counts letters, and HintFor gets them from 0. cellFrom1
// must be at least 1, because 0 - 1 would wrap round to the largest size_t. Just the first UTF-16
// unit of typed is used.
std::optional<Hint> hint(std::string_view word, std::size_t cellFrom1, std::string_view typed) {
  return HintFor(shipped(), fromUtf8(word), cellFrom1 - 1, fromUtf8(typed)[0]);
}

// The sentence as shown (or, with spoken, as said), "(none)" for no hint.
std::string sentence(std::string_view word, std::size_t cellFrom1, std::string_view typed,
                     bool spoken = false) {
  // "(none)" stands in for a missing hint so that a table row can expect silence in the same way
  // as it expects a sentence.
  const auto h = hint(word, cellFrom1, typed);
  return h ? toUtf8(spoken ? h->spoken : h->sentence) : "(none)";
}

// Every answer of the shipped Czech lists, with each pitfall and the rule it gets.
const std::map<std::string, std::vector<std::string>> kShippedWords = {
    {"bílá", {"2 ý obojetna-souhlaska"}},
    {"zelená", {}},
    {"modrá", {}},
    {"červená", {}},
    {"žlutá", {}},
    {"černá", {}},
    {"oranžová", {}},
    {"hnědá", {"3 j e-bez-predpony"}},
    {"banán", {}},
    {"jablko", {}},
    {"hroznové víno", {"11 ý obojetna-souhlaska"}},
    {"hruška", {"4 ž spodoba"}},
    {"třešeň", {}},
    {"švestka", {"4 z spodoba", "5 d spodoba"}},
    {"meloun", {}},
    {"kočka", {}},
    {"pes", {"3 z spodoba"}},
    {"kráva", {}},
    {"slepice", {"5 y obojetna-souhlaska"}},
    {"zajíc", {"4 ý mekka-souhlaska"}},
    {"včela", {"1 f spodoba"}},
    {"slon", {}},
    {"sova", {}},
    {"sumec", {}},
    {"šnek", {"4 g spodoba"}},
    {"čtyři", {"3 i di-ti-ni", "5 y mekka-souhlaska"}},
    {"praha", {}},
    {"leden", {}},
    {"sedm", {}},
    {"úterý", {"1 ů u-na-zacatku", "5 í tvrda-souhlaska"}},
    {"jaro", {}},
    {"tužka", {"3 š spodoba"}},
    {"guma", {}},
    {"aktovka", {"2 g spodoba", "5 f spodoba"}},
    {"tabule", {}},
    {"pravítko", {"5 ý obojetna-souhlaska", "6 d spodoba"}},
    {"sešit", {"4 y mekka-souhlaska", "5 d spodoba"}},
    {"pastelky", {"3 z spodoba", "8 i tvrda-souhlaska"}},
    {"lavice", {"4 y obojetna-souhlaska"}},
};

TEST(SpellingHints, ShippedListsWordsGetTheirRules) {
  // The vectors are compared whole, so the order of the pitfalls counts too. An empty list demands
  // that the word has no pitfall at all, since one without a hint would still show up with "-".
  for (const auto& [word, expected] : kShippedWords) EXPECT_EQ(describe(word), expected) << word;
}

// Keeps kShippedWords complete: a word added to a Czech list fails here until its pitfalls are
// written into the table above.
TEST(SpellingHints, EveryWordOfTheShippedCzechListsIsInTheTable) {
  for (const auto& entry : fs::directory_iterator(MLUVIX_SOURCE_DIR "/wordlists")) {
    const std::u16string text = readText(entry.path());
    // The mark is looked for at the very start of the text, so a list is skipped only when
    // "*english" is the first thing in it.
    if (text.starts_with(u"*english")) continue;
    for (const auto& line : platform::text::splitLines(text)) {
      const auto semicolon = line.find(u';');
      // Lines without a semicolon, such as options and blank lines, hold no answer.
      if (semicolon == std::u16string::npos) continue;
      // The answer is everything after the first semicolon, inner spaces included, which is why
      // "hroznové víno" is one key of the table. It is lowered because the keys are in small
      // letters.
      const std::string word = toUtf8(platform::text::toLower(line.substr(semicolon + 1)));
      EXPECT_TRUE(kShippedWords.contains(word)) << word << " in " << entry.path();
    }
  }
}

TEST(SpellingHints, SentencesOfTheShippedWords) {
  EXPECT_EQ(sentence("pes", 3, "z"), "na konci zní s a píše se s: zkus slovo prodloužit, psy");
  // HintFor accepts more wrong letters than PitfallsOf lists: the table above has š for this cell,
  // yet a typed s gets the rule as well, and the sentence still names the sound that is heard, š.
  EXPECT_EQ(sentence("tužka", 3, "s"), "před k zní š, ale píše se ž: zkus jiný tvar, tužek");
  EXPECT_EQ(sentence("včela", 1, "f"), "před č zní f, ale píše se v");
  EXPECT_EQ(sentence("úterý", 1, "ů"), "na začátku slova se píše ú");
  // The letter written is the long ý, but a short i gets the rule too; the sentence names the
  // letter that belongs there, not the one typed.
  EXPECT_EQ(sentence("úterý", 5, "i"), "po tvrdé souhlásce r se píše tvrdé ý");
  EXPECT_EQ(sentence("zajíc", 4, "ý"), "po měkké souhlásce j se píše měkké í");
  EXPECT_EQ(sentence("čtyři", 3, "i"), "t tu zní tvrdě, proto se píše tvrdé y");
  EXPECT_EQ(sentence("lavice", 4, "y"),
            "lavice není vyjmenované ani příbuzné slovo, píše se měkké i");
  // Cell 11 is the í of the second word: eight letters, the space, then v and í. The sentence
  // names just the word that holds the cell, and in small letters.
  EXPECT_EQ(sentence("HROZNOVÉ VÍNO", 11, "Ý"),
            "víno není vyjmenované ani příbuzné slovo, píše se měkké í");
}

TEST(SpellingHints, EveryVyjmenovaneSlovoIsNamedAtItsY) {
  const auto& data = shipped();
  // The loop below would pass with nothing to check if the list came out empty, so a least size is
  // demanded first.
  ASSERT_GE(data.listedWords.size(), 80u);
  for (const auto& word : data.listedWords) {
    std::size_t ys = 0;
    // Starts at the second letter because the letter before the y is looked at.
    for (std::size_t p = 1; p < word.size(); ++p) {
      if (word[p] != u'y' && word[p] != u'ý') continue;
      // Only a y after one of these consonants is explained by the list of words. In vysoký the y
      // after v would count and the ý after k would not, as that one follows the rule for hard
      // consonants.
      if (std::u16string_view(u"bflmpsvz").find(word[p - 1]) == std::u16string_view::npos) continue;
      ++ys;
      // The wrong letter keeps the length of the right one, i for y and í for ý: být is asked at
      // index 1 with í.
      const auto h = HintFor(data, word, p, word[p] == u'y' ? u'i' : u'í');
      ASSERT_TRUE(h) << toUtf8(word) << " cell " << p + 1;
      EXPECT_EQ(h->rule, Rule::ListedWord) << toUtf8(word);
      // Looks for the part of the sentence that names the word and leaves the ending out, since
      // that differs between y and ý.
      EXPECT_NE(h->sentence.find(u"je to vyjmenované slovo " + word), std::u16string::npos)
          << toUtf8(word) << ": " << toUtf8(h->sentence);
    }
    // A listed word without such a y would otherwise slip through with no check made in the inner
    // loop.
    EXPECT_GE(ys, 1u) << toUtf8(word);
  }
}

// One row of the family test. The typed letter is not stored, because it follows from the letter
// that the word has at the cell.
struct Related {
  const char* word;
  std::size_t cell;  // from 1
  const char* sentence;
};

// Similar beginnings must be kept apart: obývák belongs to bydlet, dobývat to být and obyvatelstvo
// to obyvatel. Likewise výška goes to the family of vysoký, while in výlet the same vý is a prefix
// and gets the sentence for prefixes. The rows also fix where the preposition k becomes ke, as
// before kobyla and smýkat.
TEST(SpellingHints, RelatedWordsNameTheirFamily) {
  const Related cases[] = {
      {"zbytek", 3, "je to příbuzné slovo k být, píše se tvrdé y"},
      {"kdyby", 5, "je to příbuzné slovo k být, píše se tvrdé y"},
      {"bydliště", 2, "je to příbuzné slovo k bydlet, píše se tvrdé y"},
      {"obývák", 3, "je to příbuzné slovo k bydlet, píše se tvrdé ý"},
      {"obyvatelstvo", 3, "je to příbuzné slovo k obyvatel, píše se tvrdé y"},
      {"dobývat", 4, "je to příbuzné slovo k být, píše se tvrdé ý"},
      {"kobylka", 4, "je to příbuzné slovo ke kobyla, píše se tvrdé y"},
      {"mlynář", 3, "je to příbuzné slovo k mlýn, píše se tvrdé y"},
      {"plyn", 3, "je to příbuzné slovo k plynout, píše se tvrdé y"},
      {"myšlenka", 2, "je to příbuzné slovo k myslit, píše se tvrdé y"},
      {"omyl", 3, "je to příbuzné slovo k mýlit, píše se tvrdé y"},
      {"umyvadlo", 3, "je to příbuzné slovo k mýt, píše se tvrdé y"},
      {"smyk", 3, "je to příbuzné slovo ke smýkat, píše se tvrdé y"},
      {"posypat", 4, "je to příbuzné slovo k sypat, píše se tvrdé y"},
      {"výška", 2, "je to příbuzné slovo k vysoký, píše se tvrdé ý"},
      {"zvyk", 3, "je to příbuzné slovo ke zvykat, píše se tvrdé y"},
      {"jazykový", 4, "je to příbuzné slovo k jazyk, píše se tvrdé y"},
      {"vyletět", 2, "předpona vy se píše s tvrdým y"},
      {"výlet", 2, "předpona vý se píše s tvrdým ý"},
      {"vydržet", 2, "předpona vy se píše s tvrdým y"},
      {"výroba", 2, "předpona vý se píše s tvrdým ý"},
  };
  for (const auto& c : cases) {
    // Decoded first so that the cell counts letters; in UTF-8 a letter such as ý takes two bytes
    // and the index would land elsewhere.
    const std::u16string w = fromUtf8(c.word);
    const char* typed = w[c.cell - 1] == u'y' ? "i" : "í";
    EXPECT_EQ(sentence(c.word, c.cell, typed), c.sentence) << c.word;
  }
}

struct Loan {
  const char* word;
  std::size_t cell;  // from 1: the letter written against the regular rule
};

// Loan words and exceptions: the regular rule would give the other letter (or, for di, ti, ni,
// the wrong sound): they get the exception's sentence, or no hint, never the rule.
TEST(SpellingHints, LoanWordsAndExceptionsNeverGetTheRegularRule) {
  // A word stands here twice when two of its letters go against the rule, as historie does at
  // cells 2 and 7. A row must point at i, í, y, ý or ú, because the choice of the typed letter
  // below handles no others.
  const Loan cases[] = {
      {"kino", 2},      {"kilo", 2},       {"diktát", 2},     {"tip", 2},
      {"titul", 2},     {"chirurg", 3},    {"historie", 2},   {"historie", 7},
      {"rizoto", 2},    {"rikša", 2},      {"cyklus", 2},     {"cyklista", 2},
      {"bicykl", 4},    {"politika", 6},   {"matematika", 8}, {"kritika", 3},
      {"kritika", 5},   {"technika", 6},   {"diskotéka", 2},  {"rádio", 4},
      {"dieta", 2},     {"dinosaurus", 2}, {"medicína", 4},   {"aktivní", 4},
      {"motiv", 4},     {"nikl", 2},       {"klinika", 5},    {"ministr", 4},
      {"komunista", 6}, {"harmonie", 7},   {"organizace", 6}, {"definice", 6},
      {"symbol", 2},    {"systém", 2},     {"sympatie", 2},   {"fyzika", 2},
      {"lyra", 2},      {"mýtus", 2},      {"analýza", 5},    {"psychologie", 3},
      {"skútr", 3},     {"túra", 2},       {"múza", 2},       {"fúze", 2},
      {"manikúra", 6},  {"vúdú", 2},       {"diplom", 2},     {"antibiotikum", 4},
      {"indián", 4},    {"kandidát", 5},   {"tenis", 4},      {"panika", 4},
      {"tunika", 4},    {"latina", 4},     {"titan", 2},      {"detektiv", 7},
      {"brzičko", 4},   {"kimono", 2},     {"chichotat", 3},  {"rival", 2},
  };
  int exceptions = 0;
  for (const auto& c : cases) {
    const std::u16string w = fromUtf8(c.word);
    const char16_t letter = w[c.cell - 1];
    // Swaps i with y and í with ý, keeping the length. What is left is taken to be ú, whose wrong
    // letter is ů: kino at cell 2 is tried with y, skútr at cell 3 with ů.
    const std::string typed = letter == u'i'   ? "y"
                              : letter == u'í' ? "ý"
                              : letter == u'y' ? "i"
                              : letter == u'ý' ? "í"
                                               : "ů";
    const auto h = hint(c.word, c.cell, typed);
    // Silence is accepted for a single word, since no hint is better than a false rule; the count
    // after the loop limits how often that may happen.
    if (!h) continue;
    EXPECT_EQ(h->rule, Rule::Exception) << c.word << ": " << toUtf8(h->sentence);
    exceptions += h->rule == Rule::Exception;
  }
  EXPECT_GE(std::size(cases), 50u);
  // Without this a lookup that found nothing would pass the loop. Of the 60 rows at most 10 may
  // stay silent, so a new row without an exception in the data uses up part of that margin.
  EXPECT_GE(exceptions, 50);
  EXPECT_EQ(sentence("kino", 2, "y"), "toto slovo se píše s i, je to výjimka");
  EXPECT_EQ(sentence("systém", 2, "i"), "toto slovo se píše s y, je to výjimka");
  EXPECT_EQ(sentence("skútr", 3, "ů"), "toto slovo se píše s ú, je to výjimka");
}

// One row of the big table. typed is UTF-8 text of one letter, and the sentence is compared in
// full, so a changed wording in the rules shows up here.
struct Case {
  const char* word;
  std::size_t cell;  // from 1
  const char* typed;
  const char* sentence;  // "(none)": no rule is sure
};

TEST(SpellingHints, RulesOfEachPitfall) {
  // In the rows for double letters and for mně the player has left a letter out: denní with í at
  // cell 4 means that the second n was skipped and the next letter typed in its place. For sníh
  // the typed c is the beginning of ch, which takes two cells. Pairs such as malý and malí are
  // both real words, so the letter alone cannot decide and no hint may come. A capital B in dub is
  // the right letter, hence no hint either.
  const Case cases[] = {
      // i/y after hard, soft and d, t, n.
      {"kluky", 5, "i", "po tvrdé souhlásce k se píše tvrdé y"},
      {"chytrý", 3, "i", "po tvrdé souhlásce ch se píše tvrdé y"},
      {"čistý", 2, "y", "po měkké souhlásce č se píše měkké i"},
      {"ticho", 2, "y", "t tu zní měkce, proto se píše měkké i"},
      {"dýně", 2, "í", "d tu zní tvrdě, proto se píše tvrdé ý"},
      // ú/ů.
      {"úkol", 1, "ů", "na začátku slova se píše ú"},
      {"neúspěch", 3, "ů", "po předponě ne se píše ú jako na začátku slova"},
      {"bezúčelný", 4, "ů", "po předponě bez se píše ú jako na začátku slova"},
      {"dům", 2, "ú", "uvnitř a na konci slova se píše ů"},
      {"dům", 2, "u", "uvnitř a na konci slova se píše ů"},
      // ě/je, mě/mně.
      {"objet", 3, "ě", "píše se bje: předpona ob a za ní je"},
      {"vjezd", 2, "e", "píše se vje: předpona v a za ní je"},
      {"odjet", 3, "ě", "píše se dje: předpona od a za ní je"},
      {"oběd", 3, "j", "píše se bě, bje jen po předponě ob před je"},
      {"věda", 2, "j", "píše se vě, vje jen po předponě v před je"},
      {"pěna", 2, "j", "píše se pě, pje se nepíše"},
      {"město", 2, "n", "píše se mě, mně jen ve slovech jako zapomněl"},
      {"zapomněl", 6, "ě", "píše se mně, je to příbuzné slovo k zapomenout"},
      {"domněnka", 4, "ě", "píše se mně, je to příbuzné slovo k domnívat"},
      // Voicing, with the longer form from the table or the prefix.
      {"dub", 3, "p", "na konci zní p, ale píše se b: zkus slovo prodloužit, duby"},
      {"hrad", 4, "t", "na konci zní t, ale píše se d: zkus slovo prodloužit, hrady"},
      {"sníh", 4, "c", "na konci zní ch, ale píše se h: zkus slovo prodloužit, sněhy"},
      {"mráz", 4, "s", "na konci zní s, ale píše se z: zkus slovo prodloužit, mrazy"},
      {"loď", 3, "ť", "na konci zní ť, ale píše se ď: zkus slovo prodloužit, lodi"},
      {"loď", 3, "t", "na konci zní ť, ale píše se ď: zkus slovo prodloužit, lodi"},
      {"nůž", 3, "š", "na konci zní š, ale píše se ž: zkus slovo prodloužit, nože"},
      {"lev", 3, "f", "na konci zní f, ale píše se v: zkus slovo prodloužit, lvy"},
      {"babka", 3, "p", "před k zní p, ale píše se b: zkus jiný tvar, babek"},
      {"svatba", 4, "d", "před b zní d, ale píše se t: zkus jiný tvar, svateb"},
      {"kde", 1, "g", "před d zní g, ale píše se k"},
      {"odpadky", 2, "t", "před p zní t, ale píše se d: je to předpona od"},
      {"obchod", 2, "p", "před ch zní p, ale píše se b: je to předpona ob"},
      // Double letters at a prefix or a suffix.
      {"denní", 4, "í", "píše se dvě n: den a přípona ní"},
      {"kamenný", 6, "ý", "píše se dvě n: kamen a přípona ný"},
      {"nejjistější", 4, "i", "píše se dvě j: předpona nej a jistější"},
      {"rozzlobit", 4, "l", "píše se dvě z: předpona roz a zlobit"},
      {"měkký", 4, "ý", "píše se dvě k: měk a přípona ký"},
      // No rule is sure: grammar, a pronoun, an unknown word, a loan's double letter.
      {"malý", 4, "í", "(none)"},
      {"malí", 4, "ý", "(none)"},
      {"lesy", 4, "i", "(none)"},
      {"zlobily", 7, "i", "(none)"},
      {"mně", 2, "ě", "(none)"},
      {"mě", 2, "n", "(none)"},
      {"bylina", 4, "y", "(none)"},  // i of a suffix in a vyjmenované slovo
      {"hobby", 5, "i", "(none)"},   // a y after b in no family and no list
      {"pizza", 4, "a", "(none)"},
      {"vzlykat", 1, "f", "před z zní v a píše se v"},  // no form of another word (vy)
      // Not a pitfall at all, or not a wrong letter.
      {"dub", 3, "x", "(none)"},
      {"dub", 3, "B", "(none)"},
      {"čistý", 2, "í", "(none)"},
  };
  // The message gives word, cell and typed letter together, because several rows share a word and
  // differ just in the letter, as the three for dub do.
  for (const auto& c : cases)
    EXPECT_EQ(sentence(c.word, c.cell, c.typed), c.sentence)
        << c.word << " cell " << c.cell << " typed " << c.typed;
}

TEST(SpellingHints, CapitalsAndSeveralWordsAreTakenAsTheGameShowsThem) {
  // Case is ignored in both the word and the typed letter, and the sentence comes out in small
  // letters.
  EXPECT_EQ(sentence("DUB", 3, "P"), "na konci zní p, ale píše se b: zkus slovo prodloužit, duby");
  // The cell counts through the whole answer, space included: five letters of starý, the space at
  // 6, then b at 9. The end of the second word is treated as the end of a word of its own.
  EXPECT_EQ(sentence("starý dub", 9, "p"),
            "na konci zní p, ale píše se b: zkus slovo prodloužit, duby");
  EXPECT_EQ(sentence("starý dub", 6, "p"), "(none)");  // the space
  // Index 6 lies beyond a word of three letters; the lookup must answer with no hint and not read
  // past the end.
  EXPECT_EQ(sentence("dub", 7, "p"), "(none)");        // past the word
}

// The game says the letters a sentence names by their names, as it names letters elsewhere.
TEST(SpellingHints, SpokenSentencesNameTheLetters) {
  // Fixes the last argument to true, so the rows below compare what is said and not what is shown.
  const auto spoken = [](const char* word, std::size_t cell, const char* typed) {
    return sentence(word, cell, typed, true);
  };
  // Just the letters being explained turn into names, p into pé and b into bé; the helping word
  // duby stays as it is written.
  EXPECT_EQ(spoken("dub", 3, "p"), "na konci zní pé, ale píše se bé: zkus slovo prodloužit, duby");
  EXPECT_EQ(spoken("sníh", 4, "c"),
            "na konci zní chá, ale píše se há: zkus slovo prodloužit, sněhy");
  EXPECT_EQ(spoken("sešit", 4, "y"), "po měkké souhlásce eš se píše měkké i");
  EXPECT_EQ(spoken("být", 2, "í"), "je to vyjmenované slovo být, píše se tvrdé ypsilon s čárkou");
  EXPECT_EQ(spoken("dům", 2, "u"), "uvnitř a na konci slova se píše ů s kroužkem");
  EXPECT_EQ(spoken("úkol", 1, "ů"), "na začátku slova se píše ú s čárkou");
  // The doubled n is named en, while den and the suffix ní are parts of words and stay unchanged.
  EXPECT_EQ(spoken("denní", 4, "í"), "píše se dvě en: den a přípona ní");
  EXPECT_EQ(spoken("kino", 2, "y"), "toto slovo se píše s i, je to výjimka");
}

TEST(SpellingHints, RuleIdsRoundTrip) {
  // Walks the rules by number, which needs them to run from 0 without gaps. DoubleLetter is the
  // upper bound, so a rule placed after it would not be reached until this line is changed.
  for (int r = 0; r <= static_cast<int>(Rule::DoubleLetter); ++r) {
    const auto rule = static_cast<Rule>(r);
    EXPECT_EQ(RuleFromId(RuleId(rule)), rule);
    EXPECT_FALSE(RuleName(rule).empty());
  }
  // An unknown id must give no rule instead of falling back to some real one.
  EXPECT_FALSE(RuleFromId("nic"));
}

TEST(SpellingHints, BadRuleLinesAreReportedAndSkipped) {
  SpellingData data;
  std::vector<std::string> errors;
  // The line numbers in the errors count from 1 and include comment lines, so the faulty third and
  // fourth lines are reported as 3 and 4. The blank fifth line is no error, and the sixth is still
  // read after the faulty ones.
  ReadRulesFile(u"# poznámka\nv být\nr *byt*\nq nic\n\nx kino # výjimka\n", data, &errors);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"line 3: not a rule line", "line 4: not a rule line"}));
  EXPECT_EQ(data.listedWords, std::vector<std::u16string>{u"být"});
  ASSERT_EQ(data.exceptions.size(), 1u);
  // The remark after # is cut off together with the space before it.
  EXPECT_EQ(data.exceptions[0].text, u"kino");
}

// matches returns the indexes at which the letters of the key begin, and an empty result means no
// match. Without a star the whole word must agree; a star leaves that side open.
TEST(SpellingHints, KeysMatchLikeDictionaryKeys) {
  EXPECT_EQ(ParseWordKey(u"kino").matches(u"kino"), std::vector<std::size_t>{0});
  EXPECT_TRUE(ParseWordKey(u"kino").matches(u"kina").empty());
  EXPECT_EQ(ParseWordKey(u"kin*").matches(u"kina"), std::vector<std::size_t>{0});
  // An open beginning moves the index: in harmonie the ending nie starts at 5.
  EXPECT_EQ(ParseWordKey(u"*nie").matches(u"harmonie"), std::vector<std::size_t>{5});
  // With both sides open each occurrence is returned, here by at 0 and again at 2.
  EXPECT_EQ(ParseWordKey(u"*by*").matches(u"bybyl"), (std::vector<std::size_t>{0, 2}));
}

// The index picks the doubtful letter of the word. The form helps only if it keeps what stands
// before that letter and has a vowel after it, where the letter can be heard.
TEST(SpellingHints, AFormShowsTheLetterBeforeAVowel) {
  EXPECT_TRUE(FormShowsLetter(u"dub", 2, u"duby"));
  EXPECT_TRUE(FormShowsLetter(u"mráz", 3, u"mrazu"));  // a vowel shortened
  EXPECT_TRUE(FormShowsLetter(u"pes", 2, u"psa"));     // an e fallen out
  EXPECT_TRUE(FormShowsLetter(u"loď", 2, u"lodě"));    // ď written d before ě
  // Before a the d is a plain hard d, so loda does not show ď, whereas ě in lodě softens it.
  EXPECT_FALSE(FormShowsLetter(u"loď", 2, u"loda"));
  // Here b stands before n and not before a vowel.
  EXPECT_FALSE(FormShowsLetter(u"dub", 2, u"dubnový"));
  // The b does stand before a vowel, but the letters ahead of it are hu and not du, so this is
  // another word.
  EXPECT_FALSE(FormShowsLetter(u"dub", 2, u"hubu"));
}

// Indexes count from 0 and mark letters whose sound may differ from the spelling: the last
// consonant of a word, or one before another consonant, as k before d in kde.
TEST(SpellingHints, VoicingPositions) {
  EXPECT_EQ(VoicingPositions(u"dub"), std::vector<std::size_t>{2});
  EXPECT_EQ(VoicingPositions(u"sníh"), std::vector<std::size_t>{3});
  EXPECT_EQ(VoicingPositions(u"hoch"), std::vector<std::size_t>{2});  // the c of ch
  EXPECT_EQ(VoicingPositions(u"kde"), std::vector<std::size_t>{0});
  // The s stands before v, yet v does not change the consonant ahead of it, so s is not reported.
  EXPECT_TRUE(VoicingPositions(u"svatý").empty());  // v decides nothing
  // A word of a single letter has no position to report, although that letter is also its last.
  EXPECT_TRUE(VoicingPositions(u"v").empty());
}

}  // namespace
}  // namespace hadanka::spelling
