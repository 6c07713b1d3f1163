// SPDX-License-Identifier: GPL-3.0-or-later
// The play's helpers that stand apart from the round: how letters compare, the random draws.
#include "game/play/Play.h"

#include <algorithm>
#include <random>

#include "game/play/Clock.h"
#include "platform/text/Text.h"

namespace hadanka {
namespace {

std::u16string U16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                        static_cast<std::size_t>(s.size()));
}

// Starts from the library's fixed default seed, so without Randomize every run would draw the same
// sequence.
std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

}  // namespace

// --- Helpers -------------------------------------------------------------------------------

QString BaseLetter(const QString& text) {
  const QString upper = QString::fromStdU16String(platform::text::toUpper(U16(text)));
  // Empty or longer texts are only upper-cased, so "áb" keeps its accent.
  if (upper.size() != 1) return upper;
  static const std::pair<char16_t, char16_t> kFolded[] = {
      {u'Á', u'A'}, {u'É', u'E'}, {u'Ě', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'},
      {u'Ú', u'U'}, {u'Ž', u'Z'}, {u'Č', u'C'}, {u'Ď', u'D'}, {u'Ň', u'N'},
      {u'Ř', u'R'}, {u'Š', u'S'}, {u'Ť', u'T'}};
  for (const auto& [letter, base] : kFolded)
    if (upper.at(0) == QChar(letter)) return QString(QChar(base));
  return upper;
}

// Both sides are folded, so a typed "a" matches "Á" and a typed "á" matches "A", but "u" does not
// match "Ů".
bool IsSameLetter(const QString& a, const QString& b) {
  return BaseLetter(a) == BaseLetter(b);
}

void Randomize() {
  const qint64 ms = CurrentDateTime().toMSecsSinceEpoch();
  std::mt19937& g = Generator();
  // The draw from g must come before g.seed, which discards the old state.
  std::seed_seq seed{static_cast<std::uint32_t>(ms), static_cast<std::uint32_t>(ms >> 32),
                     static_cast<std::uint32_t>(g())};
  g.seed(seed);
}

double RandomFraction() {
  // The generator yields 0 to 2^32 - 1, so a fraction times a word length of 5, cut to an integer,
  // gives a cell from 0 to 4.
  return static_cast<double>(Generator()()) / 4294967296.0;  // 2^32: never reaches 1
}

}  // namespace hadanka
