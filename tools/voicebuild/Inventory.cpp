// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Inventory.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace mluvix::voice {

namespace {

// The burst of a stop lasts a few milliseconds after the boundary Festival gives it.
constexpr double kStopReleaseSeconds = 0.008;

struct Consonant {
  std::u16string letter;
  std::string phone;
  double seconds;  // length inside a pair
  bool voiced;
};

// The consonants that begin pairs, with the Festival phone for each and its recorded length.
const std::vector<Consonant>& Consonants() {
  static const std::vector<Consonant> list = {
      {u"b", "b", 0.065, true},    {u"c", "c", 0.100, false}, {u"č", "c~", 0.100, false},
      {u"d", "d", 0.065, true},    {u"ď", "d~", 0.070, true}, {u"f", "f", 0.090, false},
      {u"g", "g", 0.065, true},    {u"h", "h", 0.070, true},  {u"j", "j", 0.060, true},
      {u"k", "k", 0.075, false},   {u"l", "l", 0.060, true},  {u"m", "m", 0.070, true},
      {u"n", "n", 0.070, true},    {u"ň", "n~", 0.070, true}, {u"p", "p", 0.075, false},
      {u"r", "r", 0.060, true},    {u"ř", "r~", 0.080, true}, {u"s", "s", 0.100, false},
      {u"š", "s~", 0.100, false},  {u"t", "t", 0.075, false}, {u"ť", "t~", 0.075, false},
      {u"v", "v", 0.060, true},    {u"z", "z", 0.080, true},  {u"ž", "z~", 0.080, true},
      {u"ch", "ch", 0.090, false},
  };
  return list;
}

const Consonant* findConsonant(std::u16string_view letter) {
  for (const Consonant& c : Consonants()) {
    if (c.letter == letter) return &c;
  }
  return nullptr;
}

std::vector<InventoryUnit> makeInventory() {
  std::vector<InventoryUnit> units;
  const double v = kVowelSeconds;

  // Single vowels. "y" is the hard i that follows t, d, n when no pair covers it; "ä" and
  // "ô" are Slovak, "ö" and "ü" occur in loan words.
  const std::vector<std::pair<std::u16string, std::vector<Phone>>> vowels = {
      {u"a", {{"a", v}}}, {u"e", {{"e", v}}},
      {u"i", {{"i", v}}}, {u"o", {{"o", v}}},
      {u"u", {{"u", v}}}, {u"y", {{"i", v}}},
      {u"ä", {{"e", v}}}, {u"ô", {{"u", 0.06}, {"o", v - 0.06}}},
      {u"ö", {{"e", v}}}, {u"ü", {{"i", v}}},
  };
  for (const auto& [name, phones] : vowels) {
    units.push_back({name, UnitKind::Vowel, phones, 0, false});
  }

  // Consonant + vowel pairs. Czech reads "di", "ti", "ni" soft and "dy", "ty", "ny" hard;
  // "dě", "tě", "ně" are the soft consonant and e (the rules ask for them by these names).
  const std::vector<std::pair<std::u16string, std::string>> pairVowels = {
      {u"a", "a"}, {u"e", "e"}, {u"i", "i"}, {u"o", "o"}, {u"u", "u"}};
  auto addPair = [&](const std::u16string& name, const Consonant& c, const std::string& vowel) {
    units.push_back({name, UnitKind::Pair, {{c.phone, c.seconds}, {vowel, v}}, 1, c.voiced});
  };
  for (const Consonant& c : Consonants()) {
    for (const auto& [letter, phone] : pairVowels) {
      const Consonant* sound = &c;
      if (letter == u"i" && (c.letter == u"d" || c.letter == u"t" || c.letter == u"n")) {
        sound = findConsonant(c.letter == u"d" ? u"ď" : c.letter == u"t" ? u"ť" : u"ň");
      }
      addPair(c.letter + letter, *sound, phone);
    }
  }
  addPair(u"dy", *findConsonant(u"d"), "i");
  addPair(u"ty", *findConsonant(u"t"), "i");
  addPair(u"ny", *findConsonant(u"n"), "i");
  addPair(u"dě", *findConsonant(u"ď"), "e");
  addPair(u"tě", *findConsonant(u"ť"), "e");
  addPair(u"ně", *findConsonant(u"ň"), "e");

  // Consonants alone, a little longer than inside a pair: they stand in clusters and at word
  // ends. g and ď get no marks: the rules give a marked unit of a letter they do not list the
  // vowel factor, which would cut these to a third.
  struct Single {
    std::u16string name;
    std::string phone;
    double seconds;
    UnitKind kind;
  };
  const std::vector<Single> singles = {
      {u"b", "b", 0.070, UnitKind::Voiced},     {u"c", "c", 0.100, UnitKind::Unmarked},
      {u"č", "c~", 0.100, UnitKind::Unmarked},  {u"d", "d", 0.070, UnitKind::Voiced},
      {u"ď", "d~", 0.075, UnitKind::Unmarked},  {u"f", "f", 0.090, UnitKind::Unmarked},
      {u"g", "g", 0.070, UnitKind::Unmarked},   {u"h", "h", 0.080, UnitKind::Voiced},
      {u"ch", "ch", 0.095, UnitKind::Unmarked}, {u"j", "j", 0.075, UnitKind::Voiced},
      {u"k", "k", 0.080, UnitKind::Unmarked},   {u"l", "l", 0.080, UnitKind::Voiced},
      {u"ľ", "l", 0.080, UnitKind::Voiced},     {u"ĺ", "l", 0.120, UnitKind::Voiced},
      {u"m", "m", 0.080, UnitKind::Voiced},     {u"n", "n", 0.080, UnitKind::Voiced},
      {u"ň", "n~", 0.080, UnitKind::Voiced},    {u"p", "p", 0.085, UnitKind::Stop},
      {u"r", "r", 0.080, UnitKind::Voiced},     {u"ŕ", "r", 0.120, UnitKind::Voiced},
      {u"ř", "r~", 0.090, UnitKind::Voiced},    {u"s", "s", 0.100, UnitKind::Unmarked},
      {u"š", "s~", 0.100, UnitKind::Unmarked},  {u"t", "t", 0.085, UnitKind::Stop},
      {u"ť", "t~", 0.085, UnitKind::Unmarked},  {u"v", "v", 0.075, UnitKind::Voiced},
      {u"z", "z", 0.090, UnitKind::Voiced},     {u"ž", "z~", 0.090, UnitKind::Voiced},
  };
  for (const Single& s : singles) {
    if (s.kind == UnitKind::Stop) {
      // Festival releases a stop before a pause faintly or not at all; before a vowel it
      // releases it fully, at the boundary. The unit keeps 12 ms after it: burst only.
      units.push_back({s.name, s.kind, {{s.phone, s.seconds}, {"e", 0.06}}, 1, false, 0.012});
    } else {
      units.push_back({s.name, s.kind, {{s.phone, s.seconds}}, 0, s.kind == UnitKind::Voiced});
    }
    // A stop alone is cut just after its burst: that is its release at a word's end.
    static const std::u16string stops[] = {u"b", u"d", u"ď", u"g", u"k", u"ť"};
    if (std::find(std::begin(stops), std::end(stops), s.name) != std::end(stops)) {
      units.back().releaseAfter = kStopReleaseSeconds;
    }
  }
  // Letters of other languages that Czech dictionaries hold in names and loan words, read as
  // the nearest Czech sound. The rules treat them as letters they do not list, which gives a
  // marked unit the vowel factor: the vowels are marked, the consonants played whole.
  const std::vector<Single> foreign = {
      {u"ű", "i", v, UnitKind::Vowel},         {u"ë", "e", v, UnitKind::Vowel},
      {u"ő", "e", v, UnitKind::Vowel},         {u"î", "i", v, UnitKind::Vowel},
      {u"â", "a", v, UnitKind::Vowel},         {u"ę", "e", v, UnitKind::Vowel},
      {u"ń", "n~", 0.080, UnitKind::Unmarked}, {u"ł", "u", 0.070, UnitKind::Unmarked},
      {u"ś", "s~", 0.100, UnitKind::Unmarked}, {u"ć", "c~", 0.100, UnitKind::Unmarked},
      {u"ç", "s", 0.100, UnitKind::Unmarked},  {u"µ", "m", 0.080, UnitKind::Unmarked},
  };
  for (const Single& s : foreign) {
    units.push_back({s.name, s.kind, {{s.phone, s.seconds}}, 0, false});
  }
  units.push_back({u"-", UnitKind::Silence, {}, 0, false});
  return units;
}

// The vowels a consonant is recorded between, when it stands alone or begins a pair: of a, e,
// o, u before it and a, e, i, o, u after it, those that leave its first and last 12 ms
// nearest the level of its middle, averaged over both Czech voices of Festival (the figures
// are docs/voice.md's). k and ť start with their closure and end with their burst, where
// the level says nothing: they keep "a". f sits between "u" and "o", which put it 19.5 and
// 19.1 dB under its louder neighbour, as Festival's running speech has it (median 17 and 18
// dB) where the carrier best for its edges ("o", "i") put it at 15.2 and 24.1 dB. ch sits
// between "o" and "e" for the same reason: between "e" and "a" (best for its edges) it stood
// 15.6, 15.5 and 13.0 dB under the vowels of machac, dita and krb against 17.1, 18.4 and 19.9
// dB in their running speech; between "o" and "e", 15.9, 17.4 and 17.7 dB.
struct CarrierRow {
  const char* phone;
  const char* before;
  const char* after;
};
constexpr CarrierRow kConsonantCarriers[] = {
    {"b", "u", "a"},  {"c", "o", "a"}, {"ch", "o", "e"}, {"c~", "e", "u"}, {"d", "o", "o"},
    {"d~", "e", "o"}, {"f", "u", "o"}, {"g", "a", "u"},  {"h", "o", "o"},  {"j", "e", "u"},
    {"l", "u", "i"},  {"m", "e", "a"}, {"n", "e", "i"},  {"n~", "a", "a"}, {"r", "o", "a"},
    {"r~", "o", "e"}, {"s", "o", "e"}, {"s~", "u", "u"}, {"v", "o", "u"},  {"z", "a", "u"},
    {"z~", "o", "i"},
};

// The carrier of a consonant: the voice's own choice, else the table's; none for a vowel.
std::optional<std::pair<std::string, std::string>> consonantCarrier(
    const std::string& phone, const std::vector<ConsonantCarrier>& chosen) {
  for (const ConsonantCarrier& c : chosen) {
    if (phone == c.phone) return std::pair{c.before, c.after};
  }
  for (const CarrierRow& c : kConsonantCarriers) {
    if (phone == c.phone) return std::pair<std::string, std::string>{c.before, c.after};
  }
  return std::nullopt;
}

}  // namespace

Carrier CarrierOf(const InventoryUnit& unit, const std::vector<ConsonantCarrier>& chosen) {
  if (unit.phones.empty()) return {};
  // Festival's Czech voices have no diphone from a vowel into "i" or back (they would read a
  // "j" between them): "i" sits between two "m"s instead, which of the sonorants measured
  // (j l m n v) keeps its edges nearest its middle level, within 1.5 dB in both voices.
  auto neighbourOf = [](const std::string& vowel) { return vowel == "i" ? "m" : vowel; };
  const bool endsInVowel =
      unit.kind == UnitKind::Vowel || unit.kind == UnitKind::Pair || unit.kind == UnitKind::Stop;
  Carrier c{{"a", kCarrierSeconds}, {"a", kCarrierSeconds}};
  const auto consonant = consonantCarrier(unit.phones.front().name, chosen);
  if (unit.kind == UnitKind::Vowel) {
    c.before.name = neighbourOf(unit.phones.front().name);
  } else if (consonant) {
    c.before.name = consonant->first;
    if (unit.phones.size() == 1) c.after.name = consonant->second;
  }
  if (endsInVowel) c.after.name = neighbourOf(unit.phones.back().name);
  // p and t get a closure of their own length before their release (the builder finds the
  // release by the silence before it): they follow a pause.
  if (unit.kind == UnitKind::Stop) c.before = {};
  return c;
}

const std::vector<InventoryUnit>& Inventory() {
  static const std::vector<InventoryUnit> units = makeInventory();
  return units;
}

const InventoryUnit* FindInventoryUnit(std::u16string_view name) {
  for (const InventoryUnit& u : Inventory()) {
    if (u.name == name) return &u;
  }
  return nullptr;
}

bool IsVoicelessConsonant(std::u16string_view letter) {
  static const std::u16string voiceless[] = {u"p", u"t", u"ť", u"k",  u"s", u"š",
                                             u"c", u"č", u"f", u"ch", u"x", u"q"};
  return std::find(std::begin(voiceless), std::end(voiceless), letter) != std::end(voiceless);
}

UnitKind GuessKind(std::u16string_view name) {
  static const std::u16string vowels = u"aeiouyäôöüáéíóúůýě";
  if (name == u"-") return UnitKind::Silence;
  if (name == u"p" || name == u"t") return UnitKind::Stop;
  const bool endsInVowel = !name.empty() && vowels.find(name.back()) != std::u16string::npos;
  if (name.size() == 1 && endsInVowel) return UnitKind::Vowel;
  if (name.size() >= 2 && endsInVowel) return UnitKind::Pair;
  return IsVoicelessConsonant(name) ? UnitKind::Unmarked : UnitKind::Voiced;
}

}  // namespace mluvix::voice
