#include "game/play/SpellingHints.h"

#include <algorithm>
#include <array>

#include "platform/text/LetterNames.h"
#include "platform/text/Text.h"

namespace hadanka::spelling {
namespace {

using platform::text::toLower;

constexpr std::u16string_view kVowels = u"aáeéěiíoóuúůyý";
constexpr std::u16string_view kHard = u"hkr";  // and "ch"
constexpr std::u16string_view kSoft = u"žščřcjďťň";
constexpr std::u16string_view kSoundDecides = u"dtn";
constexpr std::u16string_view kBothWays = u"bflmpsvz";
// Obstruents that pass their voicing to the letter before them; v and h take the voicing of
// what follows but give none (svatý, shoda keep their s), so they decide nothing.
constexpr std::u16string_view kVoicedDeciders = u"bdďgzž";
constexpr std::u16string_view kVoicelessDeciders = u"ptťksšfcč";  // and "ch"
// Endings after which a final i or y is a matter of grammar (agreement, the declension's
// pattern: malí/malý, lesy), not of the word: no hint there after b, f, l, m, p, s, v, z.
constexpr std::array<std::u16string_view, 6> kGrammarEndings = {u"",   u"m",  u"ch",
                                                                u"mi", u"ho", u"mu"};

struct Pair {
  std::u16string_view voiced;
  std::u16string_view voiceless;
};
constexpr std::array<Pair, 8> kVoicingPairs = {{{u"b", u"p"},
                                                {u"d", u"t"},
                                                {u"ď", u"ť"},
                                                {u"g", u"k"},
                                                {u"h", u"ch"},
                                                {u"v", u"f"},
                                                {u"z", u"s"},
                                                {u"ž", u"š"}}};

bool isIn(std::u16string_view set, char16_t c) {
  return c != 0 && set.find(c) != std::u16string_view::npos;
}
bool isVowel(char16_t c) {
  return isIn(kVowels, c);
}
bool isLetter(char16_t c) {
  return c != u' ' && c != u'-' && toLower(c) != platform::text::toUpper(c);
}
bool isI(char16_t c) {
  return c == u'i' || c == u'í';
}
bool isY(char16_t c) {
  return c == u'y' || c == u'ý';
}

// The letter the game's comparison folds a letter to (á → a, ě → e, ď → d …; ů and ý stay).
char16_t baseLetter(char16_t c) {
  static constexpr std::u16string_view from = u"áčďéěíňóřšťúž";
  static constexpr std::u16string_view to = u"acdeeinorstuz";
  const auto i = from.find(c);
  return i == std::u16string_view::npos ? c : to[i];
}

// One sound's spelling at pos: "ch" or a single letter.
std::u16string_view segmentAt(std::u16string_view w, std::size_t pos) {
  if (w[pos] == u'c' && pos + 1 < w.size() && w[pos + 1] == u'h') return w.substr(pos, 2);
  return w.substr(pos, 1);
}

const Pair* pairOf(std::u16string_view segment) {
  for (const Pair& p : kVoicingPairs)
    if (p.voiced == segment || p.voiceless == segment) return &p;
  return nullptr;
}

// The letter at pos that comes before it as one sound ("ch" for the h of "ch").
std::u16string consonantBefore(std::u16string_view w, std::size_t pos) {
  if (pos == 0) return {};
  if (w[pos - 1] == u'h' && pos >= 2 && w[pos - 2] == u'c') return u"ch";
  return std::u16string(1, w[pos - 1]);
}

// The length of the longest key whose match in w covers pos (0: none).
std::size_t longestCovering(const std::vector<WordKey>& keys, std::u16string_view w,
                            std::size_t pos) {
  std::size_t longest = 0;
  for (const WordKey& k : keys)
    for (std::size_t at : k.matches(w))
      if (at <= pos && pos < at + k.text.size()) longest = std::max(longest, k.text.size());
  return longest;
}

// Whether the letter at pos is spelt against the rule: an exception's match covers it (an
// exception is about the letters it spells: the ti of politika, not its li), and no native
// part as long or longer does (nikdo is native though technika is not).
bool exceptionAt(const SpellingData& data, std::u16string_view w, std::size_t pos) {
  const std::size_t exception = longestCovering(data.exceptions, w, pos);
  return exception > 0 && exception > longestCovering(data.natives, w, pos);
}

// The longest member whose match in w covers pos (ties: the first listed).
const SpellingData::Member* memberCovering(const std::vector<SpellingData::Member>& members,
                                           std::u16string_view w, std::size_t pos) {
  const SpellingData::Member* best = nullptr;
  for (const auto& m : members)
    for (std::size_t at : m.key.matches(w))
      if (at <= pos && pos < at + m.key.text.size() &&
          (!best || m.key.text.size() > best->key.text.size() ||
           (m.key.text.size() == best->key.text.size() && m.key.atStart && m.key.atEnd)))
        best = &m;  // the longest; of equal ones a whole word (byt before *byt*)
  return best;
}

// The prefix that w starts with and that ends exactly at end (w[end] begins the stem).
std::optional<std::u16string> prefixEndingAt(const SpellingData& data, std::u16string_view w,
                                             std::size_t end) {
  for (const auto& p : data.prefixes)
    if (p.size() == end && w.size() > end + 1 && w.starts_with(p)) return p;
  return std::nullopt;
}

// A letter of a sentence, marked so that the spoken sentence says its name ("zní pé, ale
// píše se bé") where the shown one has the letter ("zní p, ale píše se b").
constexpr char16_t kLetterStart = u'\uE000';
constexpr char16_t kLetterEnd = u'\uE001';
std::u16string mark(std::u16string_view letter) {
  return kLetterStart + std::u16string(letter) + kLetterEnd;
}
std::u16string mark(char16_t letter) {
  return mark(std::u16string_view(&letter, 1));
}

// The game's name of a letter (CharName's table), "chá" for ch.
std::u16string nameOf(std::u16string_view letter) {
  if (letter == u"ch") return u"chá";
  const auto code = letter.size() == 1 ? platform::text::cp1250Code(letter[0]) : std::nullopt;
  if (!code) return std::u16string(letter);
  std::u16string_view name = platform::text::letterName(*code);
  while (name.ends_with(u' ')) name.remove_suffix(1);
  return std::u16string(name);
}

// The hint with its marked letters as letters (shown) and as names (spoken).
Hint finished(Hint hint) {
  std::u16string shown, spoken;
  for (std::size_t i = 0; i < hint.sentence.size(); ++i) {
    if (hint.sentence[i] != kLetterStart) {
      shown += hint.sentence[i];
      spoken += hint.sentence[i];
      continue;
    }
    const std::size_t end = hint.sentence.find(kLetterEnd, i);
    const std::u16string_view letter =
        std::u16string_view(hint.sentence).substr(i + 1, end - i - 1);
    shown += letter;
    spoken += nameOf(letter);
    i = end;
  }
  hint.sentence = std::move(shown);
  hint.spoken = std::move(spoken);
  return hint;
}

Hint exceptionHint(char16_t letter) {
  return {Rule::Exception, u"toto slovo se píše s " + mark(letter) + u", je to výjimka"};
}

std::optional<Hint> iOrYHint(const SpellingData& data, std::u16string_view w, std::size_t p,
                             char16_t typed) {
  const char16_t c = w[p];
  if (!((isI(c) && isY(typed)) || (isY(c) && isI(typed))) || p == 0) return std::nullopt;
  const std::u16string before = consonantBefore(w, p);
  const char16_t b = before.size() == 1 ? before[0] : 0;
  const std::u16string letter(1, c);
  const bool exception = exceptionAt(data, w, p);
  const bool hard = before == u"ch" || isIn(kHard, b);
  if (hard || isIn(kSoft, b)) {
    // After a hard consonant an i, after a soft one a y, is written only in borrowed words
    // (kino, chirurg, rizoto; cyklus): every such word is an exception, listed or not.
    if (isY(c) != hard) return exceptionHint(isY(c) ? u'y' : u'i');
    if (hard)
      return Hint{Rule::HardConsonant,
                  u"po tvrdé souhlásce " + mark(before) + u" se píše tvrdé " + mark(letter)};
    return Hint{Rule::SoftConsonant,
                u"po měkké souhlásce " + mark(before) + u" se píše měkké " + mark(letter)};
  }
  if (isIn(kSoundDecides, b)) {
    // Native di, ti, ni sound soft (ďi); in loan words they sound hard and are exceptions.
    if (isY(c))
      return Hint{Rule::SoundOfDTN,
                  mark(before) + u" tu zní tvrdě, proto se píše tvrdé " + mark(letter)};
    if (exception) return exceptionHint(u'i');
    return Hint{Rule::SoundOfDTN,
                mark(before) + u" tu zní měkce, proto se píše měkké " + mark(letter)};
  }
  if (!isIn(kBothWays, b)) return std::nullopt;
  if (isY(c)) {
    if (exception) return exceptionHint(u'y');
    const auto* member = memberCovering(data.families, w, p);
    if (!member) return std::nullopt;
    if (member->family.starts_with(u'-'))  // the prefix vy-, vý- (vyletět, výlet)
      return Hint{Rule::ListedWord,
                  u"předpona " + member->family.substr(1) + u" se píše s tvrdým " + mark(letter)};
    if (member->family == w)
      return Hint{Rule::ListedWord, u"je to vyjmenované slovo " + member->family +
                                        u", píše se tvrdé " + mark(letter)};
    // "ke" before k and g, before s, z, š, ž with a consonant after them (ke zvykat), before mn.
    const std::u16string& f = member->family;
    const bool ke = isIn(u"kg", f[0]) || f.starts_with(u"mn") ||
                    (f.size() > 1 && isIn(u"szšž", f[0]) && !isVowel(f[1]));
    return Hint{Rule::ListedWord, (ke ? u"je to příbuzné slovo ke " : u"je to příbuzné slovo k ") +
                                      member->family + u", píše se tvrdé " + mark(letter)};
  }
  const std::u16string_view rest = w.substr(p + 1);
  if (std::find(kGrammarEndings.begin(), kGrammarEndings.end(), rest) != kGrammarEndings.end())
    return std::nullopt;
  // A word of a family written with i (brzičko, though brzy): listed as the whole word, since
  // the i after these consonants in borrowed words is the regular one (politika).
  const bool listed =
      std::any_of(data.exceptions.begin(), data.exceptions.end(),
                  [&](const WordKey& k) { return k.atStart && k.atEnd && k.text == w; });
  if (listed) return exceptionHint(u'i');
  // A word of a family with its own i (bylina, myslit, Litomyšl): "not a listed word" would be
  // wrong, and the rule of the suffix is not ours to give.
  for (std::size_t q = 0; q < w.size(); ++q)
    if (memberCovering(data.families, w, q)) return std::nullopt;
  return Hint{
      Rule::NotListedWord,
      std::u16string(w) + u" není vyjmenované ani příbuzné slovo, píše se měkké " + mark(letter)};
}

std::optional<Hint> uHint(const SpellingData& data, std::u16string_view w, std::size_t p,
                          char16_t typed) {
  const char16_t c = w[p];
  if (c == u'ů' && (typed == u'ú' || typed == u'u') && p > 0)
    return Hint{Rule::RingU, u"uvnitř a na konci slova se píše " + mark(u'ů')};
  if (c != u'ú' || typed != u'ů') return std::nullopt;
  if (p == 0) return Hint{Rule::LongUAtStart, u"na začátku slova se píše " + mark(u'ú')};
  if (exceptionAt(data, w, p)) return exceptionHint(u'ú');  // skútr, vúdú
  if (const auto prefix = prefixEndingAt(data, w, p))
    return Hint{Rule::LongUAtStart,
                u"po předponě " + *prefix + u" se píše " + mark(u'ú') + u" jako na začátku slova"};
  return std::nullopt;
}

std::optional<Hint> eHint(const SpellingData& data, std::u16string_view w, std::size_t p,
                          char16_t typed) {
  const char16_t c = w[p];
  const char16_t before = p > 0 ? w[p - 1] : 0;
  const bool typedE = typed == u'e' || typed == u'ě';
  // je where a prefix meets it: objet, vjezd, odjet, podjezd.
  if (c == u'j' && typedE && p + 1 < w.size() && w[p + 1] == u'e' && isIn(u"bvd", before)) {
    if (const auto prefix = prefixEndingAt(data, w, p))
      return Hint{Rule::JeAfterPrefix, u"píše se " + std::u16string(1, before) + u"je: předpona " +
                                           *prefix + u" a za ní je"};
    return std::nullopt;
  }
  // mně: zapomněl, domněnka.
  if (c == u'n' && typedE && before == u'm' && p + 1 < w.size() && w[p + 1] == u'ě') {
    if (const auto* member = memberCovering(data.mneFamilies, w, p))
      return Hint{Rule::MneInFamily, u"píše se mně, je to příbuzné slovo k " + member->family};
    return std::nullopt;
  }
  if (c != u'ě' || !isIn(u"bvpmdtn", before)) return std::nullopt;
  if (typed == u'n' && before == u'm') {
    if (w == u"mě") return std::nullopt;  // mě or mně as a pronoun: a matter of the sentence
    return Hint{Rule::EWithoutPrefix, u"píše se mě, mně jen ve slovech jako zapomněl"};
  }
  if (typed != u'j') return std::nullopt;
  const std::u16string b(1, before);
  if (before == u'b')
    return Hint{Rule::EWithoutPrefix, u"píše se bě, bje jen po předponě ob před je"};
  if (before == u'v')
    return Hint{Rule::EWithoutPrefix, u"píše se vě, vje jen po předponě v před je"};
  if (before == u'd')
    return Hint{Rule::EWithoutPrefix, u"píše se dě, dje jen po předponě jako od před je"};
  return Hint{Rule::EWithoutPrefix, u"píše se " + b + u"ě, " + b + u"je se nepíše"};
}

std::optional<Hint> voicingHint(const SpellingData& data, std::u16string_view w, std::size_t p,
                                char16_t typed) {
  const std::u16string_view seg = segmentAt(w, p);
  const Pair* pair = pairOf(seg);
  if (!pair) return std::nullopt;
  const std::u16string_view partner = seg == pair->voiced ? pair->voiceless : pair->voiced;
  // The pupil types the partner's first letter (c for ch) or a letter folded to it (t, ť).
  if (baseLetter(typed) != baseLetter(partner[0])) return std::nullopt;
  const auto positions = VoicingPositions(w);
  if (std::find(positions.begin(), positions.end(), p) == positions.end()) return std::nullopt;
  const std::size_t next = p + seg.size();
  std::u16string heard;
  std::u16string sentence;
  if (next == w.size()) {
    heard = pair->voiceless;
    sentence = u"na konci zní ";
  } else {
    const std::u16string_view decider = segmentAt(w, next);
    heard =
        isIn(kVoicedDeciders, decider[0]) && decider.size() == 1 ? pair->voiced : pair->voiceless;
    sentence = u"před " + mark(decider) + u" zní ";
  }
  sentence += mark(heard) + (heard == seg ? u" a píše se " : u", ale píše se ") + mark(seg);
  if (next < w.size())
    if (const auto prefix = prefixEndingAt(data, w, next); prefix && prefix->size() >= 2)
      return Hint{Rule::Voicing, sentence + u": je to předpona " + *prefix};
  const std::u16string advice = next == w.size() ? u": zkus slovo prodloužit" : u": zkus jiný tvar";
  if (const auto it = data.longerForms.find(w); it != data.longerForms.end())
    for (const auto& form : it->second)
      if (FormShowsLetter(w, p, form)) return Hint{Rule::Voicing, sentence + advice + u", " + form};
  if (next == w.size()) sentence += advice;
  return Hint{Rule::Voicing, sentence};
}

std::optional<Hint> doubleHint(const SpellingData& data, std::u16string_view w, std::size_t p,
                               char16_t typed) {
  const char16_t c = w[p];
  if (p == 0 || w[p - 1] != c || isVowel(c) || baseLetter(typed) == baseLetter(c))
    return std::nullopt;
  const std::u16string two = u"píše se dvě " + mark(c) + u": ";
  if (const auto prefix = prefixEndingAt(data, w, p))
    return Hint{Rule::DoubleLetter,
                two + u"předpona " + *prefix + u" a " + std::u16string(w.substr(p))};
  // A suffix that begins with the stem's last letter: den-ní, kamen-ný, měk-ký, vyš-ší.
  const char16_t after = p + 1 < w.size() ? w[p + 1] : 0;
  const bool suffix = (c == u'n' && isIn(u"íýáéěo", after)) ||
                      (c == u'k' && isIn(u"ýáéí", after)) || (c == u'š' && after == u'í');
  if (suffix && p >= 2)
    return Hint{Rule::DoubleLetter, two + std::u16string(w.substr(0, p)) + u" a přípona " +
                                        std::u16string(w.substr(p))};
  return std::nullopt;
}

// The word of text that holds cell: lower case, and cell's index in it.
struct WordAt {
  std::u16string word;
  std::size_t pos = 0;
};
std::optional<WordAt> wordAt(std::u16string_view text, std::size_t cell) {
  if (cell >= text.size() || !isLetter(text[cell])) return std::nullopt;
  std::size_t begin = cell;
  while (begin > 0 && isLetter(text[begin - 1])) --begin;
  std::size_t end = cell;
  while (end < text.size() && isLetter(text[end])) ++end;
  return WordAt{toLower(text.substr(begin, end - begin)), cell - begin};
}

}  // namespace

std::string_view RuleId(Rule rule) {
  switch (rule) {
    case Rule::HardConsonant:
      return "tvrda-souhlaska";
    case Rule::SoftConsonant:
      return "mekka-souhlaska";
    case Rule::SoundOfDTN:
      return "di-ti-ni";
    case Rule::ListedWord:
      return "vyjmenovane-slovo";
    case Rule::NotListedWord:
      return "obojetna-souhlaska";
    case Rule::Exception:
      return "vyjimka";
    case Rule::LongUAtStart:
      return "u-na-zacatku";
    case Rule::RingU:
      return "u-uvnitr";
    case Rule::JeAfterPrefix:
      return "je-po-predpone";
    case Rule::EWithoutPrefix:
      return "e-bez-predpony";
    case Rule::MneInFamily:
      return "mne";
    case Rule::Voicing:
      return "spodoba";
    case Rule::DoubleLetter:
      return "zdvojena";
  }
  return {};
}

std::optional<Rule> RuleFromId(std::string_view id) {
  for (int r = 0; r <= static_cast<int>(Rule::DoubleLetter); ++r)
    if (RuleId(static_cast<Rule>(r)) == id) return static_cast<Rule>(r);
  return std::nullopt;
}

std::u16string_view RuleName(Rule rule) {
  switch (rule) {
    case Rule::HardConsonant:
      return u"tvrdé y po tvrdé souhlásce";
    case Rule::SoftConsonant:
      return u"měkké i po měkké souhlásce";
    case Rule::SoundOfDTN:
      return u"di, ti, ni a dy, ty, ny";
    case Rule::ListedWord:
      return u"vyjmenovaná slova";
    case Rule::NotListedWord:
      return u"i po obojetné souhlásce";
    case Rule::Exception:
      return u"výjimka";
    case Rule::LongUAtStart:
      return u"ú na začátku slova";
    case Rule::RingU:
      return u"ů uvnitř slova";
    case Rule::JeAfterPrefix:
      return u"je po předponě";
    case Rule::EWithoutPrefix:
      return u"bě, vě, pě, mě";
    case Rule::MneInFamily:
      return u"mně";
    case Rule::Voicing:
      return u"znělé a neznělé souhlásky";
    case Rule::DoubleLetter:
      return u"zdvojené souhlásky";
  }
  return {};
}

std::vector<std::u16string> SplitFields(std::u16string_view line) {
  std::vector<std::u16string> fields;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != u' ' && line[j] != u'\t') ++j;
    if (j > i) fields.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

WordKey ParseWordKey(std::u16string_view key) {
  WordKey k;
  k.atStart = !key.starts_with(u'*');
  if (!k.atStart) key.remove_prefix(1);
  k.atEnd = !key.ends_with(u'*');
  if (!k.atEnd) key.remove_suffix(1);
  k.text = toLower(key);
  return k;
}

std::vector<std::size_t> WordKey::matches(std::u16string_view word) const {
  std::vector<std::size_t> at;
  if (text.empty() || text.size() > word.size()) return at;
  if (atStart && atEnd) {
    if (word == text) at.push_back(0);
  } else if (atStart) {
    if (word.starts_with(text)) at.push_back(0);
  } else if (atEnd) {
    if (word.ends_with(text)) at.push_back(word.size() - text.size());
  } else {
    for (auto i = word.find(text); i != std::u16string_view::npos; i = word.find(text, i + 1))
      at.push_back(i);
  }
  return at;
}

void ReadRulesFile(std::u16string_view text, SpellingData& data, std::vector<std::string>* errors) {
  int number = 0;
  for (const std::u16string& raw : platform::text::splitLines(text)) {
    ++number;
    std::u16string_view line = raw;
    if (const auto hash = line.find(u'#'); hash != std::u16string_view::npos)
      line = line.substr(0, hash);
    const std::vector<std::u16string> fields = SplitFields(line);
    if (fields.empty()) continue;
    const std::u16string kind = fields[0];
    const auto bad = [&](const char* why) {
      if (errors) errors->push_back("line " + std::to_string(number) + ": " + why);
    };
    if (kind == u"v" && fields.size() == 2) {
      const std::u16string word = toLower(fields[1]);
      data.listedWords.push_back(word);
      data.families.push_back({ParseWordKey(word), word});
    } else if ((kind == u"r" || kind == u"m") && fields.size() == 3) {
      auto& list = kind == u"r" ? data.families : data.mneFamilies;
      list.push_back({ParseWordKey(fields[1]), toLower(fields[2])});
    } else if ((kind == u"x" || kind == u"n") && fields.size() == 2) {
      (kind == u"x" ? data.exceptions : data.natives).push_back(ParseWordKey(fields[1]));
    } else if (kind == u"p" && fields.size() == 2) {
      data.prefixes.push_back(toLower(fields[1]));
    } else {
      bad("not a rule line");
    }
  }
  std::stable_sort(data.prefixes.begin(), data.prefixes.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

void ReadFormsFile(std::u16string_view text, SpellingData& data) {
  for (const std::u16string& line : platform::text::splitLines(text)) {
    const std::vector<std::u16string> fields = SplitFields(line);
    if (fields.size() < 2 || fields[0].starts_with(u'#')) continue;
    auto& forms = data.longerForms[fields[0]];
    forms.insert(forms.end(), fields.begin() + 1, fields.end());
  }
}

std::optional<Hint> HintFor(const SpellingData& data, std::u16string_view word, std::size_t cell,
                            char16_t typed) {
  const auto at = wordAt(word, cell);
  if (!at) return std::nullopt;
  const std::u16string& w = at->word;
  const std::size_t p = at->pos;
  const char16_t t = toLower(typed);
  if (baseLetter(t) == baseLetter(w[p])) return std::nullopt;  // not a wrong letter
  for (auto rule : {iOrYHint, uHint, eHint, voicingHint, doubleHint})
    if (auto hint = rule(data, w, p, t)) return finished(std::move(*hint));
  return std::nullopt;
}

std::vector<std::size_t> VoicingPositions(std::u16string_view w) {
  std::vector<std::size_t> positions;
  if (w.size() < 2) return positions;  // v, z, k, s join the next word
  for (std::size_t i = 0; i < w.size();) {
    const std::u16string_view seg = segmentAt(w, i);
    const std::size_t next = i + seg.size();
    if (pairOf(seg)) {
      const bool decides =
          next < w.size() && (isIn(kVoicedDeciders, w[next]) || isIn(kVoicelessDeciders, w[next]) ||
                              segmentAt(w, next) == u"ch");
      if (next == w.size() || decides) positions.push_back(i);
    }
    i = next;
  }
  return positions;
}

bool FormShowsLetter(std::u16string_view word, std::size_t pos, std::u16string_view form) {
  const std::u16string_view seg = segmentAt(word, pos);
  // Where the letter stands in the form: at the same place, or one earlier when an e before
  // it falls out (pes, psa; kotel, kotle).
  for (std::size_t q : {pos, pos - 1}) {
    if (q > pos || form.size() <= q + seg.size() || !isVowel(form[q + seg.size()])) continue;
    // ď and ť are written d and t before i, í and ě (loď, lodě).
    const bool softSpelt = (seg == u"ď" && form[q] == u'd') || (seg == u"ť" && form[q] == u't');
    if (softSpelt ? !isIn(u"iíě", form[q + 1]) : form.substr(q, seg.size()) != seg) continue;
    const auto alike = [](std::u16string_view a, std::u16string_view b) {
      for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(isVowel(a[i]) && isVowel(b[i]))) return false;
      return true;
    };
    if (q == pos && alike(word.substr(0, pos), form.substr(0, q))) return true;
    if (q + 1 == pos)
      for (std::size_t k = 0; k < pos; ++k)
        if ((word[k] == u'e' || word[k] == u'ě') &&
            alike(
                std::u16string(word.substr(0, k)) + std::u16string(word.substr(k + 1, pos - k - 1)),
                form.substr(0, q)))
          return true;
  }
  return false;
}

std::vector<std::pair<std::size_t, char16_t>> PitfallCells(std::u16string_view text) {
  std::vector<std::pair<std::size_t, char16_t>> cells;
  const std::u16string lower = toLower(text);
  for (std::size_t begin = 0; begin < lower.size();) {
    if (!isLetter(lower[begin])) {
      ++begin;
      continue;
    }
    std::size_t end = begin;
    while (end < lower.size() && isLetter(lower[end])) ++end;
    const std::u16string_view w = std::u16string_view(lower).substr(begin, end - begin);
    const auto voicing = VoicingPositions(w);
    for (std::size_t p = 0; p < w.size(); ++p) {
      const char16_t c = w[p];
      const char16_t before = p > 0 ? w[p - 1] : 0;
      const char16_t after = p + 1 < w.size() ? w[p + 1] : 0;
      const auto add = [&](char16_t typed) { cells.emplace_back(begin + p, typed); };
      static constexpr std::u16string_view swapFrom = u"iíyý";
      static constexpr std::u16string_view swapTo = u"yýií";
      if (isIn(swapFrom, c) && p > 0 && !isVowel(before)) add(swapTo[swapFrom.find(c)]);
      if (c == u'ú') add(u'ů');
      if (c == u'ů') add(u'ú');
      if (c == u'ě' && isIn(u"bvpmdtn", before)) add(before == u'm' && w != u"mě" ? u'n' : u'j');
      if (c == u'j' && after == u'e' && isIn(u"bvd", before)) add(u'ě');
      if (c == u'n' && before == u'm' && after == u'ě') add(u'ě');
      if (std::find(voicing.begin(), voicing.end(), p) != voicing.end()) {
        const std::u16string_view seg = segmentAt(w, p);
        const Pair* pair = pairOf(seg);
        add((seg == pair->voiced ? pair->voiceless : pair->voiced)[0]);
      }
      if (p > 0 && c == before && !isVowel(c) && after) add(after);
    }
    begin = end;
  }
  return cells;
}

std::vector<Pitfall> PitfallsOf(const SpellingData& data, std::u16string_view word) {
  std::vector<Pitfall> pitfalls;
  for (const auto& [cell, typed] : PitfallCells(word))
    pitfalls.push_back({cell, typed, HintFor(data, word, cell, typed)});
  return pitfalls;
}

}  // namespace hadanka::spelling
