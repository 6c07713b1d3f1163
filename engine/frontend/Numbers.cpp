// SPDX-License-Identifier: GPL-3.0-or-later
// Number reading: runs of decimal digits become colloquial Czech numerals, written as the
// letter rules need them ("sedum", "osum") and joined where they are spoken as one word.
#include "engine/frontend/Numbers.h"

#include <cstdint>
#include <optional>

namespace mluvix {

namespace {

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The value of a digit run, or nullopt when it exceeds 2,147,483,647. Leading zeros of any
// number do not count, so a long run of zeros before a small number still reads as before.
std::optional<std::int32_t> valueOf(std::u16string_view digits) {
  std::int64_t v = 0;
  for (char16_t c : digits) {
    v = v * 10 + (c - u'0');
    if (v > INT32_MAX) return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

// The hundreds part for h = 1 .. 9.
std::u16string hundredsPart(const NumeralTables& t, std::int32_t h) {
  if (h == 1) return u"sto ";
  if (h == 2) return u"dvěstě";
  if (h <= 4) return t.OnesNumerals[h] + u"sta ";
  return t.OnesNumerals[h] + u"set ";
}

// The tens part for the remaining tens t and units u (empty for 0).
std::u16string tensPart(const NumeralTables& tables, std::int32_t t, std::int32_t u) {
  if (u > 0 && t == 1) return tables.OnesNumerals[10 + u];
  if (u > 0) return tables.TensNumerals[t] + tables.OnesNumerals[u];
  return tables.TensNumerals[t];
}

}  // namespace

void BuildNumeralTables(NumeralTables& tables) {
  tables.OnesNumerals = {u"nula",    u"jedna",    u"dva",       u"tři",      u"čtyři",
                         u"pět",     u"šest",     u"sedum",     u"osum",     u"devět",
                         u"deset",   u"jedenáct", u"dvanáct",   u"třináct",  u"čtrnáct",
                         u"patnáct", u"šestnáct", u"sedumnáct", u"osumnáct", u"devatenáct",
                         u"dvacet",  u""};
  tables.TensNumerals = {u"",          u"deset",     u"dvacet",  u"třicet",
                         u"čtyřicet",  u"padesát",   u"šedesát", u"sedumdesát",
                         u"osumdesát", u"devadesát", u"sto"};
}

std::u16string SpellNumber(const NumeralTables& tables, std::u16string_view digits) {
  const std::optional<std::int32_t> value = valueOf(digits);

  if (!value || *value >= 10000) {
    // Groups of three from the right, each read on its own and followed by one space; a run
    // above 2,147,483,647 reads the same way instead of failing.
    std::u16string out;
    std::size_t first = digits.size() % 3;
    if (first == 0) first = 3;
    for (std::size_t at = 0; at < digits.size(); at = (at == 0 ? first : at + 3)) {
      const std::size_t len = at == 0 ? first : 3;
      out += SpellNumber(tables, digits.substr(at, len));  // a group is at most 999
      out += u' ';
    }
    return out;
  }

  const std::int32_t n = *value;
  std::u16string prefix;
  for (std::size_t k = 0; k < digits.size() && digits[k] == u'0'; ++k) prefix += u"nula";
  if (n == 0) return prefix;
  if (n <= 19) return prefix + tables.OnesNumerals[n];
  if (n <= 99) {
    const std::int32_t t = n / 10;
    const std::int32_t u = n % 10;
    return prefix + tables.TensNumerals[t] + (u > 0 ? tables.OnesNumerals[u] : u"");
  }
  if (n <= 999) {
    const std::int32_t r = n % 100;
    return prefix + hundredsPart(tables, n / 100) + tensPart(tables, r / 10, r % 10);
  }
  const std::int32_t th = n / 1000;
  const std::int32_t h = n / 100 % 10;
  const std::int32_t r = n % 100;
  std::u16string thousands;
  if (th == 1) {
    thousands = u"tisíc ";
  } else if (th == 2) {
    thousands = u"dvatisíce ";
  } else if (th <= 4) {
    thousands = tables.OnesNumerals[th] + u"tisíce ";
  } else {
    thousands = tables.OnesNumerals[th] + u"tisíc ";
  }
  return prefix + thousands + (h >= 1 ? hundredsPart(tables, h) : u"") +
         tensPart(tables, r / 10, r % 10);
}

std::u16string ExpandNumbers(const NumeralTables& tables, std::u16string_view word) {
  std::u16string out;
  std::size_t runStart = 0;
  std::size_t runLength = 0;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char16_t c = word[k];
    if (isDigit(c)) {
      if (runLength == 0) runStart = k;
      ++runLength;
      continue;
    }
    if (runLength > 0) {
      out += u' ';
      out += SpellNumber(tables, word.substr(runStart, runLength));
      out += u' ';
      runLength = 0;
    }
    out += c;
  }
  if (runLength > 0) {
    out += u' ';
    out += SpellNumber(tables, word.substr(runStart, runLength));
  }
  return out;
}

}  // namespace mluvix
