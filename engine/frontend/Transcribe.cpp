// SPDX-License-Identifier: GPL-3.0-or-later
// Letter-to-sound transcription: the dictionary, the assimilation of voicing, then the unit
// loop that picks units the voice has and gives each its length factor, state and pitch.
#include "engine/frontend/Transcribe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/frontend/Punctuation.h"
#include "engine/synth/UnitState.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

// Turns one word into a line of units for the voice, each written as name, length factor, state
// and pitch with commas between. TranscribeWord rewrites the word first, then walks it by letter
// position, taking a two-letter unit where the voice has one and a single letter otherwise. What a
// unit gets depends on its last letter, on the letter after it and on the sound before it, which
// is carried from pass to pass, so the units must be made in order. The small functions above it
// supply the position, pitch and phrase-end amounts.
constexpr std::u16string_view kVowelSet = u"aeuioáéíóúůýyěôä";
constexpr std::u16string_view kSonorantSet = u"lmnňvwjhľĺ";

// Character 0 is what Word::at gives past either end of the word; it belongs to no set.
bool isOneOf(char16_t c, std::u16string_view set) {
  return c != 0 && set.find(c) != std::u16string_view::npos;
}

// Looks the text up as a substring of the set, so it is meant for one letter; an empty text is
// found and gives true.
bool IsSonorant(std::u16string_view text) {
  const std::u16string lower = platform::text::toLower(text);
  return kSonorantSet.find(lower) != std::u16string_view::npos;
}

// Factors are kept to two decimal places, halves to even, as doubles.
double round2(double f) {
  return platform::text::roundHalfEven(f * 100) / 100;
}

// The last letter of a unit replaced by another text ("t" before "i" becomes "ť").
void replaceLast(std::u16string& u, std::u16string_view by) {
  u.pop_back();
  u += by;
}

// The pitch is changed by adding, so each call made for the same unit counts again.
void ApplyPhraseEnd(std::int16_t punctClass, UnitState& state, std::int64_t& pitch) {
  switch (static_cast<Punctuation>(punctClass)) {
    case Punctuation::FullStop:
      state = UnitState::SmoothFadeOut;
      pitch += 2;
      break;
    case Punctuation::Question:
      state = UnitState::QuestionEnd;
      pitch -= 5;
      break;
    case Punctuation::Comma:
      pitch -= 2;
      break;
    default:
      break;
  }
}

std::u16string decimal(std::int64_t v) {
  return platform::text::plainNumber(v);
}

// The word after assimilation, with 1-based access as the rules are written.
class Word {
 public:
  explicit Word(std::u16string s) : s_(std::move(s)) {}
  std::int32_t length() const { return static_cast<std::int32_t>(s_.size()); }
  // Character i (1-based), or 0 past either end.
  char16_t at(std::int32_t i) const {
    return i >= 1 && i <= length() ? s_[static_cast<std::size_t>(i - 1)] : char16_t{0};
  }
  // Up to n characters from position i.
  std::u16string from(std::int32_t i, std::int32_t n) const {
    // The end is clipped: at the last letter, from(i, 2) gives one character. The start is not: i
    // must lie between 1 and length() + 1, or substr throws.
    return s_.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n));
  }
  char16_t NextChar(std::int32_t i) const { return platform::text::toLower(at(i + 1)); }
  bool NextIsVowel(std::int32_t i) const {
    return isOneOf(platform::text::toLower(at(i + 1)), kVowelSet);
  }
  // True at the last letter, and also when the letters left hold neither a vowel nor a sonorant.
  // At the "o" of "most" only "s" and "t" remain, so that vowel already takes the phrase end.
  bool NoNucleusFollows(std::int32_t i) const {
    if (i >= length()) return true;
    for (std::int32_t j = i + 1; j <= length(); ++j) {
      const char16_t c = platform::text::toLower(at(j));
      if (isOneOf(c, kVowelSet) || isOneOf(c, kSonorantSet)) return false;
    }
    return true;
  }

 private:
  std::u16string s_;
};

}  // namespace

// Each cell is the amount taken off a vowel's length factor at letter p of a word of L letters:
// for p = 2 and L = 5 it is 0.02.
void FillDecrementTable(DecrementTable& table) {
  // Rows p = 1 .. 12, columns L = 1 .. 12; cells with p > L stay 0.
  static constexpr double kRows[12][12] = {
      {0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.02, 0.02, 0.04, 0.07, 0.07, 0.07},
      {0, 0.01, 0.02, 0.02, 0.02, 0.02, 0.04, 0.04, 0.04, 0.07, 0.07, 0.07},
      {0, 0, 0.03, 0.04, 0.04, 0.04, 0.06, 0.05, 0.06, 0.08, 0.08, 0.08},
      {0, 0, 0, 0.05, 0.04, 0.04, 0.06, 0.06, 0.06, 0.08, 0.08, 0.08},
      {0, 0, 0, 0, 0.05, 0.05, 0.06, 0.07, 0.07, 0.08, 0.08, 0.08},
      {0, 0, 0, 0, 0, 0.06, 0.05, 0.06, 0.07, 0.08, 0.08, 0.08},
      {0, 0, 0, 0, 0, 0, 0.05, 0.05, 0.07, 0.09, 0.09, 0.09},
      {0, 0, 0, 0, 0, 0, 0, 0.05, 0.05, 0.09, 0.09, 0.09},
      {0, 0, 0, 0, 0, 0, 0, 0, 0.04, 0.04, 0.1, 0.1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0.04, 0.05, 0.1},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.05, 0.05},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.05},
  };
  for (int p = 0; p < 12; ++p) {
    for (int l = 0; l < 12; ++l) table[p][l] = kRows[p][l];
  }
}

// Outside the table, as in words of more than 12 letters, the amount grows by 0.01 a letter and
// falls back to 0.01 once it would pass 0.1: letter 7 of 15 gives 0.07, letter 11 gives 0.01.
double PositionDecrement(const DecrementTable& table, std::int32_t L, std::int32_t p) {
  if (L >= 1 && L <= 12 && p >= 1 && p <= 12) return table[p - 1][L - 1];
  const double d = p * 0.01;
  return d > 0.1 ? 0.01 : d;
}

bool IsVowel(std::u16string_view text) {
  const std::u16string lower = platform::text::toLower(text);
  return kVowelSet.find(lower) != std::u16string_view::npos;
}

// Changes the last letter in place and tells whether it was long. The caller must keep that
// answer, since the unit's name no longer shows the length.
bool ShortenLongVowel(std::u16string& unit) {
  if (unit.empty()) return false;
  char16_t& last = unit.back();
  switch (last) {
    case u'á':
      last = u'a';
      return true;
    case u'é':
      last = u'e';
      return true;
    case u'í':
      last = u'i';
      return true;
    case u'ó':
      last = u'o';
      return true;
    case u'ú':
    case u'ů':
      last = u'u';
      return true;
    // The same split as for "y" in AssimilateWord, which leaves "ý" alone: "tý" becomes "ty", but
    // "lý" becomes "li", as does a lone "ý" become "i".
    case u'ý': {
      const std::u16string_view before = std::u16string_view(unit).substr(0, unit.size() - 1);
      last = (before == u"t" || before == u"d" || before == u"n") ? u'y' : u'i';
      return true;
    }
    default:
      return false;
  }
}

// Neighbours are read from the lower-cased input, not from the output, so one change never sets
// off another: in "zdk" the "d" becomes "t", yet the "z" still sees a "d" and stays.
std::u16string AssimilateWord(std::u16string_view word) {
  const std::u16string w = platform::text::toLower(word);
  const std::size_t L = w.size();
  std::u16string out;
  out.reserve(L + 4);
  for (std::size_t k = 0; k < L; ++k) {
    const char16_t c = w[k];
    const char16_t prev = k > 0 ? w[k - 1] : char16_t{0};
    const char16_t next = k + 1 < L ? w[k + 1] : char16_t{0};
    const bool last = k + 1 == L;
    const auto nextIn = [&](std::u16string_view set) { return isOneOf(next, set); };
    switch (c) {
      case u'y':
        out += (prev == u't' || prev == u'd' || prev == u'n') ? u'y' : u'i';
        break;
      case u'w':
        out += u'v';
        break;
      case u'z':
        // Unlike "ž" and "d", a "z" at the end of the word is kept.
        out += nextIn(u"pkt") ? u's' : u'z';
        break;
      case u'ž':
        out += (last || nextIn(u"pkt")) ? u'š' : u'ž';
        break;
      case u'd':
        out += (last || nextIn(u"cpk")) ? u't' : u'd';
        break;
      case u'ď':
        out += nextIn(u"pk") ? u'ť' : u'ď';
        break;
      case u'h':
        // "sníh" becomes "sních". The test for a "c" before it keeps a written "ch" from turning
        // into "cch".
        if ((next == u'k' || last) && prev != u'c') {
          out += u"ch";
        } else {
          out += u'h';
        }
        break;
      case u'v':
        // The length test keeps the one-letter word "v" as it is, while "lev" becomes "lef".
        out += (nextIn(u"skščp") || (last && L > 1)) ? u'f' : u'v';
        break;
      case u'+':
        out += u"plus";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::u16string FormatFactor(double factor) {
  if (!std::isfinite(factor)) return u"0";
  if (factor == 0) return u"0";
  // Fixed notation needs 309 digits for the largest double and about 340 characters for the
  // smallest, so the buffer holds either.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.15g", factor);
  std::string s = buf;
  if (s.find_first_of("eE") != std::string::npos) {
    // Fixed notation with 15 significant digits instead of an exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(factor))));
    // For 0.0000012 the exponent is -6, so 20 decimals are printed, and the trimming below leaves
    // ".0000012".
    const int decimals = exponent >= 14 ? 0 : 14 - exponent;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, factor);
    s = buf;
  }
  // Zeros are stripped only behind a point; otherwise "10" would shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  const bool negative = s.front() == '-';
  const std::size_t digits = negative ? 1 : 0;
  if (s.size() > digits + 1 && s[digits] == '0' && s[digits + 1] == '.') s.erase(digits, 1);
  return std::u16string(s.begin(), s.end());
}

// Gives the part of the phrase's pitch rise that this word covers. With 5 letters before, 5 in the
// word and 10 after, it starts at 0.25 and spans 0.25; a comma after the word makes that 0.5 and
// 0.5.
WordPlace PlaceInPhrase(std::int32_t lettersBefore, std::int32_t letters, std::int32_t lettersAfter,
                        std::int32_t punctClass) {
  WordPlace place;
  place.flowing = true;
  place.opensPhrase = lettersBefore == 0;
  place.closesPhrase = punctClass != code(Punctuation::None) || lettersAfter == 0;
  // Letters after a closing word belong to the next phrase and must not stretch this one.
  if (place.closesPhrase) lettersAfter = 0;
  // At least 1, so that a phrase without letters does not divide by zero.
  const double total = std::max(lettersBefore + letters + lettersAfter, 1);
  place.pitchFrom = lettersBefore / total;
  place.pitchSpan = std::max(letters, 1) / total;
  return place;
}

// Returns the units of the word separated by spaces, or an empty text when speech is stopped
// meanwhile. A name is looked up in the voice only for pairs and "ch" units; a single letter is
// written without that check.
std::u16string TranscribeWord(Engine& engine, std::u16string_view word, std::int16_t punctClass,
                              const WordPlace& place) {
  const VoiceDatabase& voice = engine.voice;
  const DecrementTable& decrements = engine.frontend.decrements;
  const double pitchRange = engine.voiceParams.PITCH_DEGRADATION;

  // The dictionary must come first because its keys are in written spelling: after assimilation
  // "led" is "let" and would miss its entry. L and all positions below refer to the rewritten
  // text, which can be longer than word.
  const Word S(AssimilateWord(ApplyDictionary(engine.frontend.dictionary, word)));
  const std::int32_t L = S.length();
  const auto exists = [&](std::u16string_view name) { return UnitExists(voice, name); };
  // The pitch offset rises linearly across the word (across the phrase when flowing): k / L
  // first, then the voice's range.
  const auto pitchAt = [&](std::int32_t k) -> std::int64_t {
    // With pitchFrom and pitchSpan both 0.25, a range of 20 and k / L = 2 / 4, this is 0.375 * 20
    // = 7.5, rounded to 8. Alone, the same unit would get 10.
    if (place.flowing)
      return static_cast<std::int64_t>(platform::text::roundHalfEven(
          (place.pitchFrom + double(k) / L * place.pitchSpan) * pitchRange));
    return static_cast<std::int64_t>(platform::text::roundHalfEven(double(k) / L * pitchRange));
  };
  // Flowing inside a phrase, the word's first unit is joined onto the word before and its end
  // runs into the next word: no fade-in at the start, no fade-out at the end.
  const bool joinsBefore = place.flowing && !place.opensPhrase;
  // A word that is not flowing ends like a phrase of its own.
  const bool closes = !place.flowing || place.closesPhrase;

  std::int32_t i = 1;
  // Counts passes of the outer loop, not letters, so a two-letter unit moves the pitch on by one
  // step while i moves by two.
  std::int32_t k = 0;
  std::u16string out;
  // The class of the sound before: 0 nothing yet, 1 a vowel, higher numbers the consonant groups
  // set below. The vowel rules read it before they replace it.
  std::int32_t K = 0;
  // Kept between units: cases that set no pitch, such as "b", "s" or "k", repeat the one before.
  std::int64_t P = 0;
  // The unit written last, after any softening or replacement.
  std::u16string C;
  bool pendingPause = false;
  // A second unit owed by the same letter, as for "x"; it goes through the inner loop before the
  // next letter is read.
  std::u16string pending;

  while (i <= L) {
    // The units made so far are thrown away, not returned half done.
    if (engine.queue.StopFlag) return u"";

    // The candidate: a pair the voice has (or "ch" and possibly its three-letter unit), else
    // a single letter. From here on i is the position of the unit's last letter.
    std::u16string u = S.from(i, 2);
    // The voice is asked for the short form: "dá" is looked up as "da", and its length lives on
    // only in isLong.
    bool isLong = ShortenLongVowel(u);
    // At the last letter there is just one character here; the size test sends it to the
    // single-letter branch, so i does not run past it.
    if (u.size() == 2 && exists(u)) {
      if (u == u"ch") {
        std::u16string u3 = S.from(i, 3);
        isLong = ShortenLongVowel(u3);
        if (exists(u3)) {
          u = u3;
          i += 2;
        } else {
          u = u"ch";
          i += 1;
        }
      } else {
        i += 1;
      }
    } else {
      u = S.from(i, 1);
      isLong = ShortenLongVowel(u);
    }

    for (;;) {  // unit processing, entered again for a pending unit and for "ě" -> "je"
      UnitState state = UnitState::Joined;
      const bool wordStart = K == 0;
      const bool atEnd = i == L;
      const char16_t n = S.NextChar(i);
      // A unit the voice also has under its name with "!" in front starts short, at 0.3, or 0.5
      // for a long vowel. The plain vowels and the default case build on this value; the other
      // cases set their own.
      double F = exists(u"!" + u) ? (isLong ? 0.5 : 0.3) : 1.0;
      bool dropped = false;
      bool restart = false;
      const char16_t last = u.back();
      const bool beforeSoftening = n == u'í' || n == u'i' || n == u'ě';

      switch (last) {
        case u'a':
        case u'e':
        case u'i':
        case u'o':
        case u'u':
        case u'y':
        case u'ä':
        case u'ô': {
          const double d = PositionDecrement(decrements, L, i);
          // A long vowel loses a fifth of the amount. At letter 2 of 5 (0.02) a short vowel goes
          // from 0.3 to 0.28, while a long one goes from 0.5 to 0.496 and rounds back to 0.5.
          F = isLong ? F - d / 5 : F - d;
          if (F > 0) F = round2(F);
          if (F < 0.1) F = 0.1;
          P = pitchAt(k);
          // A vowel standing alone takes its state from the sound before it; a pair is judged by
          // its first letter further down.
          if (u.size() == 1) {
            if (K == 0 && joinsBefore) {
              state = UnitState::Joined;
            } else if (K == 0 && place.flowing && atEnd && !closes) {
              state = UnitState::FadeIn;  // a one-vowel word opening a phrase
            } else if (K == 0) {
              if (L == 1 || i == 1) {
                state = UnitState::SmoothFadeOut;
                P += 2;
              } else {
                // K can still be 0 beyond the first letter, since spaces and control characters do
                // not set it.
                state = UnitState::Enveloped;
              }
            } else if (K == 1) {
              state = UnitState::FadeOut;
              // After a unit ending in "i" the glide is written out: "di" followed by "e" gives
              // "di" and "je".
              if (u == u"e" && !C.empty() && C.back() == u'i') u = u"je";
              // The second of two vowels is shortened unless that would bring it to 0.2 or less:
              // 0.5 becomes 0.35, 0.28 stays. "a" and "e" are spared, but an "e" just turned into
              // "je" is not.
              if (u != u"e" && u != u"a" && F - 0.15 > 0.2) F -= 0.15;
            } else if (K >= 3 && K <= 9) {
              state = UnitState::Enveloped;
            }
          } else if (IsSonorant(u.substr(0, 1))) {
            // 4 is left by "f", "c", "s", "č" and "k", 5 by "v", "j", "l", "h", "z" and "ž".
            if (K == 0 || K == 4) {
              state = UnitState::FadeIn;
            } else if (K == 5) {
              state = UnitState::FadeOut;
            } else {
              state = UnitState::Joined;
            }
          }
          // Joined onto the word before, the unit then follows the rules for the letter after it
          // as inside a word.
          if (joinsBefore && wordStart && state == UnitState::FadeIn) state = UnitState::Joined;
          // Set only now, because the rules above needed the class of the sound before.
          K = 1;
          if (S.NextIsVowel(i)) {
            if (u.size() == 1) state = UnitState::FadeIn;
          } else if (isOneOf(n, u"lľĺmn")) {
            // The states act here as two switches: FadeIn fades the start, FadeOut the end,
            // Enveloped both and Joined neither. A following sonorant takes the end fade away, and
            // the consonants in the next branch put it on; the start is left as it was.
            if (state == UnitState::FadeOut) state = UnitState::Joined;
            if (state == UnitState::Enveloped) state = UnitState::FadeIn;
          } else if (isOneOf(n, u"bpftvsščck")) {
            if (state == UnitState::Joined) state = UnitState::FadeOut;
            if (state == UnitState::FadeIn) state = UnitState::Enveloped;
          }
          // Repeated because the rules for the next letter can bring FadeIn back, for instance out
          // of Enveloped.
          if (joinsBefore && wordStart && state == UnitState::FadeIn) state = UnitState::Joined;
          if (atEnd && closes) {
            if (state == UnitState::Joined) {
              state = UnitState::FadeOut;
            } else if (state == UnitState::FadeIn) {
              state = UnitState::Enveloped;
            }
            ApplyPhraseEnd(punctClass, state, P);
          }
          // Also true at the last letter, so a vowel that ends a closing word gets the phrase end
          // twice: a full stop adds 4 to its pitch in all, a question takes 10 off and a comma 4.
          if (S.NoNucleusFollows(i)) ApplyPhraseEnd(punctClass, state, P);
          break;
        }
        case u'ě':
          state = UnitState::Enveloped;
          F = round2(0.3 - PositionDecrement(decrements, L, i));
          P = pitchAt(k);
          K = 1;
          // In a pair the deciding consonant is the unit's own first letter; for "ě" alone it is
          // the unit written before.
          if (u.size() == 2) C = u.substr(0, 1);
          // Only these four keep "ě". At the start of a word, for example, it becomes "je" and
          // goes round again as an "e" unit before anything is written, with K already 1.
          if (C != u"d" && C != u"n" && C != u"t" && C != u"m") {
            u = u"je";
            restart = true;
          } else {
            state = UnitState::Joined;
            if (S.NoNucleusFollows(i) || atEnd) ApplyPhraseEnd(punctClass, state, P);
          }
          break;
        case u'v':
        case u'j':
        case u'l':
        case u'h':
        case u'ľ':
        case u'ĺ':
          // A "c" before "h" has been written as "ch" already, so the "h" that follows must not
          // sound again.
          if (C == u"ch") {
            dropped = true;
            break;
          }
          F = 1;
          state = i == 1 ? UnitState::FadeIn : UnitState::Joined;
          K = 5;
          P = pitchAt(k);
          if (atEnd) ApplyPhraseEnd(punctClass, state, P);
          break;
        case u'b':
        case u'd':
          F = 1;
          state = UnitState::Joined;
          K = 3;
          // When the voice has no pair "di", the "d" stands alone and has to carry the softening
          // itself: "ď", then "i".
          if (last == u'd' && beforeSoftening) replaceLast(u, u"ď");
          break;
        case u'p':
        case u't':
          F = 1;
          // The cut is made only where another letter of the word follows.
          state = i < L ? UnitState::CutAtSecondMark : UnitState::Joined;
          K = 9;
          if (last == u't' && beforeSoftening) replaceLast(u, u"ť");
          break;
        case u'f':
        case u'c':
        case u's':
        case u'č':
          F = 1;
          state = UnitState::Joined;
          K = 4;
          if (last == u'c' && n == u'h') replaceLast(u, u"ch");
          break;
        case u'k':
          F = 1;
          state = UnitState::Enveloped;
          K = 4;
          if (n == u'd') pendingPause = true;
          break;
        case u'm':
        case u'n':
        case u'ň':
          F = 1;
          state = UnitState::Joined;
          K = 6;
          if (last == u'n' && beforeSoftening) replaceLast(u, u"ň");
          if (last == u'm') {
            // Without a pair "mě" in the voice, it is spoken as "m" and "ně". Moving i onto the
            // "ě" keeps it from being read twice and gives the second unit the right position and
            // word end.
            if (n == u'ě') {
              pending = u"ně";
              i += 1;
              F = 0.5;
            }
            if (atEnd && closes) state = UnitState::SmoothFadeOut;
          }
          P = pitchAt(k);
          if (atEnd) ApplyPhraseEnd(punctClass, state, P);
          break;
        case u'r':
        case u'ř':
        case u'ŕ':
          F = 1;
          state = UnitState::Joined;
          K = 7;
          break;
        case u'x':
        case u'q':
          // "x" is spoken as "k" and "s", "q" as "k" and "v". Here i stays put, so both units see
          // the same next letter.
          pending = last == u'x' ? u"s" : u"v";
          u = u"k";
          F = 1;
          state = UnitState::Enveloped;
          K = 8;
          break;
        case u'z':
        case u'ž':
          F = 1;
          state = UnitState::Enveloped;
          K = 5;
          break;
        case u' ':
          // The space becomes a unit of its own; K is untouched, so the next vowel is judged by
          // the sound before the space.
          u = u"-";
          F = 2;
          state = UnitState::Enveloped;
          break;
        default:
          // Control characters write nothing and leave K as it is; any other unlisted character
          // goes out under its own name.
          if (last < 32) {
            dropped = true;
            break;
          }
          state = UnitState::Enveloped;
          K = 3;
          break;
      }
      if (restart) continue;
      if (dropped) break;
      if (joinsBefore && wordStart && state == UnitState::FadeIn) state = UnitState::Joined;

      C = u;
      // For a "k" that opens the word the flag waits one pass, so in "kde" the pause falls after
      // the "k"; further inside a word it is written ahead of the "k". The pause has no pitch
      // field.
      if (i > 1 && pendingPause) {
        if (!out.empty()) out += u' ';
        out += u"-,10,0";
        pendingPause = false;
      }
      if (!out.empty()) out += u' ';
      out += u;
      out += u',';
      out += FormatFactor(F);
      out += u',';
      out += decimal(code(state));
      out += u',';
      out += decimal(P);
      if (pending.empty()) break;
      u = std::move(pending);
      // A moved-from string has no guaranteed contents, and anything left in it would start
      // another round.
      pending.clear();
    }
    k += 1;
    i += 1;
  }
  return out;
}

}  // namespace mluvix
