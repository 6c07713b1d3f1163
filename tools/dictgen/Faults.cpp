// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/dictgen/Faults.h"

#include <string>
#include <vector>

namespace mluvix::dictgen {

namespace {

// v is voiced here but missing from the triggers below: "vt" counts as a devoicing fault, while
// "tv" counts as nothing.
constexpr std::u16string_view kVoicedObstruents[] = {u"b", u"d", u"ď", u"g",
                                                     u"z", u"ž", u"h", u"v"};
constexpr std::u16string_view kVoicedTriggers[] = {u"b", u"d", u"ď", u"g", u"z", u"ž"};
constexpr std::u16string_view kVoicelessObstruents[] = {u"p", u"t",  u"ť", u"k", u"s",
                                                        u"š", u"ch", u"f", u"c", u"č"};
// Voiceless obstruents that have a voiced letter to become (c and č have none).
constexpr std::u16string_view kPairedVoiceless[] = {u"p", u"t", u"ť",  u"k",
                                                    u"s", u"š", u"ch", u"f"};

template <std::size_t N>
bool isIn(std::u16string_view s, const std::u16string_view (&set)[N]) {
  for (auto m : set)
    if (s == m) return true;
  return false;
}

// Splits into sounds with "ch" as one: "obchod" gives o, b, ch, o, d. The views point into heard,
// whose text must outlive them.
std::vector<std::u16string_view> sounds(std::u16string_view heard) {
  std::vector<std::u16string_view> out;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const std::size_t len = heard.substr(i, 2) == u"ch" ? 2 : 1;
    out.push_back(heard.substr(i, len));
    i += len - 1;
  }
  return out;
}

std::size_t softBeforeI(std::u16string_view heard) {
  std::size_t n = 0;
  // Written as i + 1 < size because size - 1 would wrap on an empty string.
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
    const char16_t c = heard[i];
    const char16_t next = heard[i + 1];
    if ((c == u'ď' || c == u'ť' || c == u'ň') && (next == u'i' || next == u'í')) ++n;
  }
  return n;
}

}  // namespace

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::KBeforeD:
      return "k before d";
    case Rule::FinalDevoicing:
      return "final devoicing";
    case Rule::RegressiveVoicing:
      return "regressive voicing";
    case Rule::Devoicing:
      return "devoicing before voiceless";
    case Rule::LoanSoftening:
      return "loan words softened";
  }
  return "?";
}

namespace {

using RuleCounts = std::array<std::size_t, kRuleCount>;

// Counts by rule, indexed by the value of Rule. "svatba" gives one RegressiveVoicing, for t before
// b; its s before v is no fault.
RuleCounts countFaults(std::u16string_view heard) {
  RuleCounts counts{};
  const auto s = sounds(heard);
  // One sound, even the two letters of "ch", has no faults; this also keeps s.back() below off an
  // empty list.
  if (s.size() <= 1) return counts;
  const auto add = [&](Rule r) { ++counts[static_cast<std::size_t>(r)]; };
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    // Tested first because k and both these letters are also in the sets of the next branch; k
    // before b still falls through to it.
    if (s[i] == u"k" && (s[i + 1] == u"d" || s[i + 1] == u"ď")) {
      add(Rule::KBeforeD);
    } else if (isIn(s[i], kPairedVoiceless) && isIn(s[i + 1], kVoicedTriggers)) {
      add(Rule::RegressiveVoicing);
    }
    if (isIn(s[i], kVoicedObstruents) && isIn(s[i + 1], kVoicelessObstruents)) add(Rule::Devoicing);
  }
  if (isIn(s.back(), kVoicedObstruents)) add(Rule::FinalDevoicing);
  counts[static_cast<std::size_t>(Rule::LoanSoftening)] = softBeforeI(heard);
  return counts;
}

}  // namespace

// Compares totals, not positions: heard "kde" has one KBeforeD and wanted "gde" none, so 1 > 0
// sets the flag. Equal counts leave it clear.
RuleFaults FindFaults(std::u16string_view heard, std::u16string_view wanted, bool loanWord) {
  const RuleCounts got = countFaults(heard);
  const RuleCounts want = countFaults(wanted);
  RuleFaults faults{};
  for (std::size_t r = 0; r < kRuleCount; ++r) faults[r] = got[r] > want[r];
  // For a word that is no loan candidate this flag is cleared whatever the counts say.
  faults[static_cast<std::size_t>(Rule::LoanSoftening)] =
      loanWord && faults[static_cast<std::size_t>(Rule::LoanSoftening)];
  return faults;
}

}  // namespace mluvix::dictgen
