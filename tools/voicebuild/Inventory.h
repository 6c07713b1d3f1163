// SPDX-License-Identifier: GPL-3.0-or-later
// The unit inventory of a Czech (and Slovak) voice: every unit the letter-to-sound rules can
// ask for, with how it is recorded and how it is to be marked. docs/voice.md explains why
// each unit is there.
#pragma once

#include <string>
#include <vector>

namespace mluvix::voice {

enum class UnitKind {
  Vowel,     // a vowel alone: long and steady, marked throughout
  Pair,      // consonant + vowel (or "ch" + vowel): split mark at the vowel's first epoch
  Voiced,    // a voiced consonant alone: marked throughout, played at its own length
  Unmarked,  // a consonant played whole without marks (noise, or a letter the rules give
             // the vowel factor when it has marks)
  Stop,      // p, t: first two marks around the release, then evenly spaced marks
  Silence,   // "-"
};

struct Phone {
  std::string name;  // Festival's Czech phone name
  double seconds = 0;
};

struct InventoryUnit {
  std::u16string name;
  UnitKind kind = UnitKind::Unmarked;
  // The phones that make the unit, without the surrounding pauses.
  std::vector<Phone> phones;
  // Pairs: phones before this index form the consonant part.
  std::size_t vowelPhone = 0;
  // Pairs: whether the consonant part is voiced (may carry marks).
  bool voicedOnset = false;
  // When 0 or more: the unit ends this many seconds after the phone at vowelPhone begins (a
  // stop recorded before a vowel keeps its burst and nothing of the vowel).
  double keepAfter = -1;
  // Seconds kept past the unit's last phone, into the carrier after it: the release of a
  // voiced or voiceless stop alone (b d ď g k ť), which Festival places at the boundary.
  double releaseAfter = 0;
};

// The phones a unit is recorded between, so that it is cut out of running speech: it starts
// as it sounds after a neighbour and ends as it sounds before one, with no onset from or
// release into silence. Vowels alone sit between two more of the same vowel (a steady vowel
// at both ends, so that "o" + "u" joins at full level: the edges stay within 3 dB of the
// middle); pairs follow an "a" and end in a second phone of their own vowel; consonants alone
// sit between two "a"s, which keeps a voiced consonant voiced throughout, as between vowels.
struct Carrier {
  Phone before, after;  // a phone with no name: a pause there
};
// The vowels a consonant is recorded between, in place of the inventory's own (for a voice
// whose balance of that consonant with its vowels another pair of vowels keeps better): the
// consonant alone goes between `before` and `after`, a pair beginning with it after `before`.
struct ConsonantCarrier {
  std::string phone;  // Festival's phone of the consonant ("ch", "s~")
  std::string before, after;
};
Carrier CarrierOf(const InventoryUnit& unit, const std::vector<ConsonantCarrier>& chosen = {});
// Length of each carrier phone, seconds: long enough for the diphone into the unit to settle.
// Festival's dita writes a full-scale noise burst into "a f a" with an "a" of 0.12 s, and
// machac crashes on "a ď a" with one of 0.2 s; 0.15 s records every unit of both cleanly.
inline constexpr double kCarrierSeconds = 0.15;

// Recorded length of a vowel, alone or in a pair. The rules keep 0.3 of it for a short vowel
// and 0.5 for a long one (less towards the end of a long word), so this sets the speaking rate.
inline constexpr double kVowelSeconds = 0.30;

// The whole inventory in a fixed order: single vowels, pairs, consonants, silence.
const std::vector<InventoryUnit>& Inventory();
// The inventory unit of that name, or null.
const InventoryUnit* FindInventoryUnit(std::u16string_view name);
// The kind a unit of that name has when it is not in the inventory (a voice author's own).
UnitKind GuessKind(std::u16string_view name);
// True for the letters whose sound has no voicing (p, t, k, s, ...; "ch").
bool IsVoicelessConsonant(std::u16string_view letter);

}  // namespace mluvix::voice
