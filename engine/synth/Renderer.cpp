// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/synth/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "engine/Engine.h"
#include "engine/frontend/Transcribe.h"
#include "engine/synth/UnitState.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace mluvix {

namespace {

using platform::text::to16;
using platform::text::to32;

constexpr double kPi = 3.14159265358979;

// A unit is joined only when its first pitch mark lies inside (0, kJoinFirstMark).
constexpr std::int32_t kJoinFirstMark = 300;
// Crossfade length when the previous unit left fewer than three synthesis marks.
constexpr std::int64_t kDefaultSpan = 300;
// The grain loop ends after this many grains even if the unit never reached its length.
constexpr int kMaxGrains = 1001;

// --- Sequences: length n = upper bound, elements 0 .. n -------------------------------------

std::int64_t lengthOf(const SampleSeq& s) {
  return upperBound(s);
}

bool inRange(const SampleSeq& s, std::int64_t i) {
  return i >= 0 && i < static_cast<std::int64_t>(s.size());
}

// Outside the sequence a read counts as 0.
std::int16_t readAt(const SampleSeq& s, std::int64_t i) {
  return inRange(s, i) ? s[static_cast<std::size_t>(i)] : std::int16_t{0};
}

// "Cut to length n": elements 0 .. n are kept, new elements are 0. Fails (the sequence stays
// as it was) for a negative length and for growth past kMaxRenderedSamples.
bool setLength(SampleSeq& s, std::int64_t n) {
  if (n < 0) return false;
  if (n > lengthOf(s) && n > kMaxRenderedSamples) return false;
  s.resize(static_cast<std::size_t>(n) + 1, 0);
  return true;
}

// A fresh sequence of length n, all zero; fails like setLength.
bool makeZeros(SampleSeq& s, std::int64_t n) {
  if (n < 0 || n > kMaxRenderedSamples) return false;
  s.assign(static_cast<std::size_t>(n) + 1, 0);
  return true;
}

// --- Parsing ---------------------------------------------------------------------------------

// The leading number of a token field: leading tabs skipped, an optional sign, digits, an
// optional decimal point and exponent; 0 when the field does not start with a number. A value
// too large for a double fails (nullopt), so the field leaves its target unchanged.
std::optional<double> fieldNumber(std::u16string_view field) {
  std::size_t k = 0;
  while (k < field.size() && field[k] == u'\t') ++k;
  if (k < field.size() && (field[k] == u'\r' || field[k] == u'\n')) return 0.0;
  const double v = platform::text::leadingNumber(field);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Fields present in the token overwrite the record; missing fields keep the previous token's
// values, and an empty token has no fields at all.
void parseToken(std::u16string_view token, UnitToken& record) {
  if (token.empty()) return;
  int field = 0;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = token.find(u',', begin);
    const std::u16string_view text = token.substr(
        begin, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - begin);
    ++field;
    switch (field) {
      case 1:
        record.name.assign(text);
        break;
      case 2:
        if (auto v = fieldNumber(text)) record.factor = *v;
        break;
      case 3:
        if (auto v = fieldNumber(text))
          if (auto s = to32(*v)) record.state = *s;
        break;
      case 4:
        if (auto v = fieldNumber(text))
          if (auto p = to32(*v)) record.pitch = *p;
        break;
      default:
        break;  // further fields are ignored
    }
    if (record.factor == 0) record.factor = -1;
    if (comma == std::u16string_view::npos) break;
    begin = comma + 1;
  }
}

// --- Unit samples read in place, segments, and the arithmetic of the hot loops ---------------

// A unit's samples in the voice store. Element nS (the spare) and every element outside read 0.
using UnitView = std::span<const std::int16_t>;

std::int16_t sampleAt(UnitView s, std::int64_t t) {
  return t >= 0 && t < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(t)]
                                                           : std::int16_t{0};
}

// A unit's segment Y of length `length`: data[0 .. length], the last element its spare. It
// points into the grain buffer or into a sequence that RenderUnit owns.
struct Segment {
  const std::int16_t* data = nullptr;
  std::int64_t length = 0;
};

Segment viewOf(const SampleSeq& s) {
  return Segment{s.data(), lengthOf(s)};
}

std::int16_t readAt(const Segment& y, std::int64_t i) {
  return i >= 0 && i <= y.length ? y.data[i] : std::int16_t{0};
}

// x to the nearest integer, halves to even: the same value as roundHalfEven for |x| < 2^51.
// Adding 1.5 * 2^52 leaves no bits for a fraction, so the addition rounds in the default mode
// (to nearest, halves to even) and the subtraction is exact. Relies on IEEE doubles evaluated
// as written (no -ffast-math).
inline double roundedToEven(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

inline bool fits16(double r) {
  return r >= -32768.0 && r <= 32767.0;
}

// --- The three ways of making a unit's segment Y ---------------------------------------------

// Appending a unit's samples and their spare 0 (length m) to y (length n): they land at
// n .. n + m, so y's spare is overwritten by the unit's first sample.
bool appendUnitSamples(SampleSeq& y, UnitView s) {
  const std::int64_t n = lengthOf(y);
  if (n + static_cast<std::int64_t>(s.size()) > kMaxRenderedSamples) return false;
  y.resize(static_cast<std::size_t>(n));
  y.insert(y.end(), s.begin(), s.end());
  y.push_back(0);
  return true;
}

// Repetition of a unit without pitch marks. Returns false when the unit has no samples: then
// nothing is joined or appended.
bool plainPath(UnitView s, double factor, SampleSeq& y) {
  const auto nS = static_cast<std::int64_t>(s.size());
  if (nS == 0) return false;
  const double whole = std::trunc(std::fabs(factor));
  const double frac = factor - std::floor(factor);
  if (whole * static_cast<double>(nS) <= static_cast<double>(kMaxRenderedSamples)) {
    const auto copies = static_cast<std::int64_t>(whole);
    y.reserve(static_cast<std::size_t>((copies + 1) * nS + 1));
    for (std::int64_t c = 0; c < copies; ++c) appendUnitSamples(y, s);
  }
  if (frac > 0) {
    appendUnitSamples(y, s);
    std::int16_t cutLength = 0;  // keeps 0 when the length does not fit 16 bits
    if (auto l = to16(whole * static_cast<double>(nS) + frac * static_cast<double>(nS))) {
      cutLength = *l;
      setLength(y, cutLength);
    }
    // Fade the last 11 samples: weights 10/10, 9/10, ..., 0/10.
    for (int i = 0; i <= 10; ++i) {
      const std::int64_t idx = std::int64_t{cutLength} - 11 + i;
      if (!inRange(y, idx)) continue;
      const double weight = (10.0 - i) / 10.0;
      auto& target = y[static_cast<std::size_t>(idx)];
      if (auto v = to16(weight * target)) target = *v;
    }
  }
  return true;
}

// State 12: the unit ends at its second mark, faded out between the first and the second.
void cutPath(UnitView s, const SampleSeq& z, SampleSeq& y) {
  const std::int32_t z0 = readAt(z, 0);
  const std::int32_t z1 = readAt(z, 1);
  makeZeros(y, z1);
  for (std::int64_t t = 0; t < z0; ++t) {
    if (inRange(y, t)) y[static_cast<std::size_t>(t)] = sampleAt(s, t);
  }
  const std::int32_t n = z1 - z0;
  double w = 0;  // kept when n is 0 (the weight's division fails)
  for (std::int32_t i = 0; i <= n; ++i) {
    if (n != 0) w = 1 - (0.46 * std::cos(2 * kPi * (n - i) / (2.0 * n)) + 0.54);
    const std::int64_t idx = std::int64_t{z0} + i;
    if (!inRange(y, idx)) continue;
    if (auto v = to16(w * sampleAt(s, idx))) y[static_cast<std::size_t>(idx)] = *v;
  }
}

// The weight of sample u of a grain of length len > 0: for a unit's first grain a half Hann
// falling from 1 to 0, for the others a Hann over two periods.
double windowWeight(bool firstGrain, std::int64_t len, std::int64_t u) {
  if (firstGrain)
    return 1 - (0.5 * std::cos(2 * kPi * static_cast<double>(len - u) /
                               (2.0 * static_cast<double>(len))) +
                0.5);
  return 1 - (0.5 * std::cos(2 * kPi * static_cast<double>(u) / static_cast<double>(len)) + 0.5);
}

// Grains up to this length (two periods of a 20 Hz voice) take their weights from a table
// filled on first use; longer ones, which only a damaged voice has, compute them per sample.
constexpr std::int64_t kTabledGrainLength = 2205;

// The weights 0 .. len of a grain of length len > 0, or null when len is not tabled.
const double* windowTable(RendererState& r, bool firstGrain, std::int64_t len) {
  if (len > kTabledGrainLength) return nullptr;
  auto& byLength = r.windows[firstGrain ? 0 : 1];
  const auto at = static_cast<std::size_t>(len);
  if (byLength.size() <= at) byLength.resize(at + 1);
  std::vector<double>& weights = byLength[at];
  if (weights.empty()) {
    weights.resize(at + 1);
    for (std::int64_t u = 0; u <= len; ++u)
      weights[static_cast<std::size_t>(u)] = windowWeight(firstGrain, len, u);
  }
  return weights.data();
}

// Overlap-adds one grain: target(u) := to16(target(u) + weight(u) * sample(u)), a sum that
// does not fit leaving its target. The three ranges never overlap (the grain buffer, the voice
// store, a weight table), and the loop has no branch, so it runs several samples at a time.
void addGrain(std::int16_t* __restrict target, const std::int16_t* __restrict samples,
              const double* __restrict weights, std::int64_t count) {
  for (std::int64_t u = 0; u < count; ++u) {
    const double r = roundedToEven(target[u] + weights[u] * samples[u]);
    target[u] = fits16(r) ? static_cast<std::int16_t>(r) : target[u];
  }
}

// PSOLA. Returns true when the unit is to be rendered by the plain path instead (factor -1).
// z may have its split mark made positive; x receives the synthesis marks; y is left pointing
// into the renderer's grain buffer.
//
// The grain buffer is not cleared per unit: `clean` tracks how far this unit has written it,
// and everything beyond counts as the zeros the segment starts with, written only when a grain
// or the final length reaches it. Samples a grain would take from outside the unit or put
// outside the segment (both no-ops) are clipped off before the loop.
bool psolaPath(Engine& engine, UnitToken& token, UnitView s, SampleSeq& z, Segment& y,
               std::vector<std::int32_t>& x) {
  const auto nS = static_cast<std::int64_t>(s.size());
  const std::int32_t m = upperBound(z);

  // The split mark is the first negative entry (the spare included); only that one is made
  // positive. -32768 has no 16-bit absolute value and stays as it is.
  std::int32_t j = 0;
  for (std::int32_t idx = 0; idx <= m; ++idx) {
    auto& mark = z[static_cast<std::size_t>(idx)];
    if (mark < 0) {
      if (mark != std::numeric_limits<std::int16_t>::min()) mark = static_cast<std::int16_t>(-mark);
      j = idx;
      break;
    }
  }

  std::int64_t tail0 = 0;
  if (token.factor == 1) {
    tail0 = nS - readAt(z, 0);
  } else if (token.factor == -1) {
    token.factor = 1;
    return true;
  } else {
    tail0 = nS - readAt(z, j);
    if (token.name.size() <= 1 && !IsVowel(token.name)) tail0 = nS - readAt(z, 0);
  }

  const double f = token.factor - 0.02 * engine.queue.Tempo;
  std::int32_t periods = 0;
  std::int32_t tail = 0;
  if (auto p = to32(f * (m - 1))) periods = *p;
  if (auto t = to32(f * static_cast<double>(tail0))) tail = *t;

  // The segment has 2 * nS + 1 elements; a unit over five minutes gets no grain buffer (just
  // the one element of an empty segment), and its grains are then dropped like any write
  // outside the segment.
  const std::int64_t ySize = 2 * nS > kMaxRenderedSamples ? 1 : 2 * nS + 1;
  std::vector<std::int16_t>& buf = engine.renderer.grains;
  if (static_cast<std::int64_t>(buf.size()) < ySize) buf.resize(static_cast<std::size_t>(ySize));
  std::int64_t clean = 0;
  // Positions clean .. upto receive their zeros.
  auto reach = [&](std::int64_t upto) {
    if (upto < clean) return;
    std::fill(buf.begin() + clean, buf.begin() + upto + 1, std::int16_t{0});
    clean = upto + 1;
  };

  const std::int32_t state = token.state;
  const double pitchDown = engine.voiceParams.PITCHDN_SHIFT_TARGET;
  const double pitchUp = engine.voiceParams.PITCHUP_SHIFT_TARGET;
  const std::int64_t pitchSum = std::int64_t{engine.queue.Pitch} + token.pitch;

  std::int32_t i = 0;
  bool forward = true;
  std::int16_t shift = 0;
  std::int16_t d = 0;
  std::int64_t pos = 0;
  std::int64_t splitPos = 0;
  double w = 0;  // the weight last computed: serves a grain whose window length is 0
  bool stopped = false;
  std::vector<double> untabled;  // the weights of a grain too long for the tables

  for (int k = 0; k < kMaxGrains; ++k) {
    // Pitch ramp over the expected number of periods.
    if (periods != 0) {
      if (state == code(UnitState::SmoothFadeOut)) {
        if (auto v = to16(static_cast<double>(k) / periods * pitchDown)) shift = *v;
      } else if (state == code(UnitState::QuestionEnd)) {
        if (auto v = to16(static_cast<double>(k) / periods * pitchUp))
          if (*v != std::numeric_limits<std::int16_t>::min())
            shift = static_cast<std::int16_t>(-*v);
      }
    }

    std::int64_t start = 0;
    if (i == 0) {
      start = readAt(z, 0);
      // The samples before the first mark are copied unchanged.
      const std::int64_t copied = std::clamp<std::int64_t>(start, 0, ySize);
      const std::int64_t fromUnit = std::min(copied, nS);
      std::copy_n(s.begin(), fromUnit, buf.begin());
      std::fill(buf.begin() + fromUnit, buf.begin() + copied, std::int16_t{0});
      clean = std::max(clean, copied);
      pos = start;
    } else {
      if (auto v = to16(static_cast<double>(pitchSum + shift))) d = *v;
      start = readAt(z, i - 1);
      pos = pos - (std::int64_t{readAt(z, i)} - readAt(z, i - 1)) + d;
    }

    const std::int64_t end = std::int64_t{readAt(z, i + 1)} - 1;
    const std::int64_t len = end - start;
    if (len >= 0) {
      const std::int64_t markAt = readAt(z, i);
      if (markAt >= start && markAt <= end) {
        const std::int64_t at = pos + (markAt - start);
        x.push_back(static_cast<std::int32_t>(at));
        if (i == j) splitPos = at;
      }

      // Sample t of the unit lands at t + offset of the segment.
      const std::int64_t offset = pos - start;
      const std::int64_t tFirst = std::max({start, std::int64_t{0}, -offset});
      const std::int64_t tLast = std::min({end, nS - 1, ySize - 1 - offset});
      const double* table = len == 0 ? nullptr : windowTable(engine.renderer, i == 0, len);
      if (tFirst <= tLast) {
        reach(tLast + offset);
        const double* weights = &w;  // a grain of length 0 is one sample at the last weight
        if (table) {
          weights = table + (tFirst - start);
        } else if (len != 0) {
          untabled.resize(static_cast<std::size_t>(tLast - tFirst + 1));
          for (std::int64_t t = tFirst; t <= tLast; ++t)
            untabled[static_cast<std::size_t>(t - tFirst)] = windowWeight(i == 0, len, t - start);
          weights = untabled.data();
        }
        addGrain(buf.data() + (tFirst + offset), s.data() + tFirst, weights, tLast - tFirst + 1);
      }
      if (len != 0) w = table ? table[len] : windowWeight(i == 0, len, len);
      pos += len + 1;
    }

    if (i > j + 1 && pos > tail + splitPos) {
      stopped = true;
      break;
    }

    if (forward) {
      ++i;
      if (i >= m - 1) {
        --i;
        forward = false;
      }
    } else {
      --i;
      if (i < 1) {
        ++i;
        forward = true;
      }
    }
  }

  // Cut to the end of the last grain; a cut that fails (negative, or growth past the limit)
  // keeps the whole segment.
  std::int64_t length = ySize - 1;
  if (stopped && pos >= 0 && !(pos > length && pos > kMaxRenderedSamples)) length = pos;
  if (static_cast<std::int64_t>(buf.size()) < length + 1)
    buf.resize(static_cast<std::size_t>(length) + 1);
  reach(length);
  y = Segment{buf.data(), length};
  return false;
}

// --- Join, fade and append -------------------------------------------------------------------

// The crossfade of a join: for q = 0 .. span, with a = q / span (0 when span is 0),
//   wb(first + q) := to16(to32((1 - a) * wb(first + q)) + to32(y(from + q) * a)),
// written only where first + q lies inside wb, a y index outside y reading 0. Exactly so with
// no optional in the loop: a lies in [0, 1] and a sample's magnitude is at most 32768, so both
// products fit 32 bits and to32 rounds them as roundedToEven does; their sum is a whole number,
// so to16 only checks its range. The loops run over the q where y is read inside or outside it,
// in straight runs the compiler vectorises.
void crossfade(SampleSeq& wb, std::int64_t first, std::int64_t span, const Segment& y,
               std::int64_t from) {
  const std::int64_t qLo = std::max<std::int64_t>(0, -first);
  const std::int64_t qHi =
      std::min<std::int64_t>(span, static_cast<std::int64_t>(wb.size()) - 1 - first);
  if (qLo > qHi) return;
  const double spanD = span != 0 ? static_cast<double>(span) : 1.0;  // q is 0 when span is 0
  std::int16_t* const w = wb.data();  // w[first + q] is inside wb for q in [qLo, qHi]
  const auto fadeOut = [&](std::int64_t lo, std::int64_t hi) {
    for (std::int64_t q = lo; q < hi; ++q) {
      const double r = roundedToEven((1 - static_cast<double>(q) / spanD) * w[first + q]);
      w[first + q] = fits16(r) ? static_cast<std::int16_t>(r) : w[first + q];
    }
  };
  // y(from + q) lies inside y for q in [inLo, inHi].
  const std::int64_t inLo = std::clamp<std::int64_t>(-from, qLo, qHi + 1);
  const std::int64_t inHi = std::clamp<std::int64_t>(y.length - from, inLo - 1, qHi);
  fadeOut(qLo, inLo);
  for (std::int64_t q = inLo; q <= inHi; ++q) {
    const double a = static_cast<double>(q) / spanD;
    const double r = roundedToEven((1 - a) * w[first + q]) + roundedToEven(y.data[from + q] * a);
    w[first + q] = fits16(r) ? static_cast<std::int16_t>(r) : w[first + q];
  }
  fadeOut(inHi + 1, qHi + 1);
}

// Pitch-synchronous join: WordBuffer is cut back to the previous unit's last synthesis mark and
// crossfaded with the new unit, aligned on the new unit's third synthesis mark. owned receives
// the segment when it has to be rebuilt rather than shortened in place.
void joinUnit(Engine& engine, std::int32_t state, const SampleSeq& z, Segment& y, SampleSeq& owned,
              std::vector<std::int32_t>& x) {
  if (state == code(UnitState::Enveloped) || state == code(UnitState::FadeIn)) return;
  SampleSeq& wb = engine.renderer.WordBuffer;
  const std::vector<std::int32_t>& prev = engine.renderer.PrevUnitMarks;
  const std::int64_t last = prev.empty() ? 0 : prev.back();
  const std::int32_t z0 = readAt(z, 0);
  if (!(lengthOf(wb) > 0 && lengthOf(wb) - last < kJoinReach && 0 < z0 && z0 < kJoinFirstMark))
    return;

  std::int64_t first = prev.size() >= 3 ? prev[prev.size() - 3] : 0;
  if (first == 0) first = last - kDefaultSpan;
  setLength(wb, last);

  const std::int64_t span = last - first;
  const std::int64_t offset = x.size() > 3 ? x[3] : 0;
  crossfade(wb, first, span, y, offset - span);

  // Y := Y(offset ...): a negative remaining length, or one past the limit, fails and leaves
  // Y whole. A positive offset drops the head in place; a negative one prefixes zeros.
  if (offset != 0) {
    const std::int64_t remaining = y.length - offset;
    if (remaining >= 0 && remaining <= kMaxRenderedSamples) {
      if (offset > 0) {
        y = Segment{y.data + offset, remaining};
      } else {
        SampleSeq rest(static_cast<std::size_t>(remaining) + 1);
        for (std::int64_t k = 0; k <= remaining; ++k)
          rest[static_cast<std::size_t>(k)] = readAt(y, offset + k);
        owned = std::move(rest);
        y = viewOf(owned);
      }
    }
  }
  if (x.size() >= 4) {
    std::vector<std::int32_t> kept{0};
    for (std::size_t k = 4; k < x.size(); ++k)
      kept.push_back(static_cast<std::int32_t>(std::int64_t{x[k]} - offset));
    x = std::move(kept);
  }
}

// x / 20 rounded to the nearest integer, halves to even, in integers. It equals to16 of the
// double quotient for every |x| < 2^31: that quotient is exact for the halves (multiples of
// 0.05 are at least 0.05 from a half otherwise, far beyond the quotient's rounding error).
std::int32_t roundedTwentieth(std::int32_t x) {
  std::int32_t q = x / 20;
  const std::int32_t r = x % 20;  // same sign as x
  const std::int32_t twice = 2 * (r < 0 ? -r : r);
  if (twice > 20 || (twice == 20 && (q & 1) != 0)) q += x < 0 ? -1 : 1;
  return q;
}

// The shaping of states 1, 2 and 3 depends on k through p = to16(k / n * 100) and the envelope
// index to16(k / n * 30). Both never decrease with k (each step is a correctly rounded,
// monotonic operation), so they are constant over runs of k whose ends are found by
// bisection: the division is made once a run, not once a sample.
class StepsOfK {
 public:
  StepsOfK(std::int64_t n, double scale) : n_(static_cast<double>(n)), scale_(scale) {}
  std::int16_t at(std::int64_t k) const {
    return to16(static_cast<double>(k) / n_ * scale_).value_or(0);
  }
  // The first k in [lo, hi] with at(k) >= value (hi when none is below hi).
  std::int64_t firstReaching(std::int64_t lo, std::int64_t hi, std::int32_t value) const {
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (at(mid) >= value)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

 private:
  double n_;
  double scale_;
};

// The samples k in [first, last) that the shaping leaves as they are: for state 1 the run of
// envelope entries that are exactly 1, for state 2 from p = 20 on, for state 3 up to p = 80.
struct UnshapedBand {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

UnshapedBand unshapedBand(std::int32_t state, std::int64_t n,
                          const std::array<double, 31>& envelope) {
  if (state != 1 && state != 2 && state != 3) return {0, n + 1};
  if (n == 0) return {};
  if (state == 2) return {StepsOfK(n, 100).firstReaching(0, n + 1, 20), n + 1};
  if (state == 3) return {0, StepsOfK(n, 100).firstReaching(0, n + 1, 81)};
  const StepsOfK index(n, 30);
  std::int32_t from = 0;
  while (from <= 30 && envelope[static_cast<std::size_t>(from)] != 1.0) ++from;
  std::int32_t to = from;
  while (to <= 30 && envelope[static_cast<std::size_t>(to)] == 1.0) ++to;
  if (from > 30) return {};
  return {index.firstReaching(0, n + 1, from), to > 30 ? n + 1 : index.firstReaching(0, n + 1, to)};
}

// The last step of every sample: Volume, and the write into target (a value that does not fit
// leaves the target as it was).
struct VolumeWriter {
  std::int16_t* target;
  bool fullVolume;
  double volume;

  void operator()(std::int64_t k, std::int16_t v) const {
    if (fullVolume)
      target[k] = v;  // 1.0 * v is v
    else if (const double r = roundedToEven(volume * v); fits16(r))
      target[k] = static_cast<std::int16_t>(r);
  }
  // Writes op(y[k]) for k in [lo, hi), as operator() would one by one, in straight loops
  // without branches that the compiler vectorises.
  template <typename Op>
  void run(std::int64_t lo, std::int64_t hi, const std::int16_t* y, Op op) const {
    if (fullVolume) {
      for (std::int64_t k = lo; k < hi; ++k) target[k] = op(y[k]);
      return;
    }
    for (std::int64_t k = lo; k < hi; ++k) {
      const double r = roundedToEven(volume * op(y[k]));
      target[k] = fits16(r) ? static_cast<std::int16_t>(r) : target[k];
    }
  }
};

// Shapes the samples k in [lo, hi) of a segment of length n > 0 by its state and hands them to
// put, a run of one step at a time.
void shapeSamples(std::int32_t state, std::int64_t n, const std::int16_t* y, std::int64_t lo,
                  std::int64_t hi, const std::array<double, 31>& envelope,
                  const VolumeWriter& put) {
  const StepsOfK steps(n, state == 1 ? 30 : 100);
  for (std::int64_t k = lo; k < hi;) {
    const std::int16_t step = steps.at(k);
    const std::int64_t next = steps.firstReaching(k + 1, hi, step + 1);
    if (state == 1 && step >= 0 && step <= 30) {
      const double e = envelope[static_cast<std::size_t>(step)];
      put.run(k, next, y, [e](std::int16_t v) {
        const double r = roundedToEven(v * e);
        return fits16(r) ? static_cast<std::int16_t>(r) : v;
      });
    } else if (state == 2 && step < 20) {
      put.run(k, next, y, [step](std::int16_t v) {
        return static_cast<std::int16_t>(roundedTwentieth(std::int32_t{v} * step));
      });
    } else if (state != 1 && state != 2 && step > 80) {
      const std::int32_t factor = 100 - step;
      put.run(k, next, y, [factor](std::int16_t v) {
        return static_cast<std::int16_t>(roundedTwentieth(std::int32_t{v} * factor));
      });
    } else {
      put.run(k, next, y, [](std::int16_t v) { return v; });
    }
    k = next;
  }
}

// Amplitude shaping by state, Volume, and the new PrevUnitMarks.
void appendUnit(Engine& engine, std::int32_t state, const Segment& y,
                const std::vector<std::int32_t>& x) {
  SampleSeq& wb = engine.renderer.WordBuffer;
  const std::int64_t base = lengthOf(wb);
  const std::int64_t n = y.length;
  // When WordBuffer cannot grow, only the spare at base is written.
  const bool grows = !(n > 0 && base + n > kMaxRenderedSamples);

  std::vector<std::int32_t>& prev = engine.renderer.PrevUnitMarks;
  prev.assign(1, 0);
  for (std::size_t k = 1; k < x.size(); ++k) {
    if (auto v = to32(static_cast<double>(base + x[k]))) prev.push_back(*v);
  }

  const bool fullVolume = engine.queue.Volume == 10;
  const double volume = engine.queue.Volume / 10.0;

  if (grows && fullVolume) {
    // Every value fits: the segment is copied as it is, then shaped in place.
    wb.resize(static_cast<std::size_t>(base));
    wb.insert(wb.end(), y.data, y.data + n + 1);
  } else if (grows) {
    setLength(wb, base + n);
  }
  const VolumeWriter put{wb.data() + base, fullVolume, volume};
  if (n == 0) {
    // p stays 0: state 2 scales by 0/20, state 1 and 3 leave the sample.
    put(0, state == 2 ? std::int16_t{0} : y.data[0]);
    return;
  }
  const std::int64_t count = grows ? n + 1 : 1;
  const UnshapedBand band = unshapedBand(state, n, engine.renderer.EnvelopeTable);
  const std::int64_t first = std::min(band.first, count);
  const std::int64_t last = std::min(band.last, count);
  if (!(grows && fullVolume)) put.run(first, last, y.data, [](std::int16_t v) { return v; });
  shapeSamples(state, n, y.data, 0, first, engine.renderer.EnvelopeTable, put);
  shapeSamples(state, n, y.data, std::max(last, first), count, engine.renderer.EnvelopeTable, put);
}

}  // namespace

void InitRenderer(Engine& engine) {
  auto& env = engine.renderer.EnvelopeTable;
  const double head[] = {0.3, 0.4, 0.6, 0.9};
  const double foot[] = {0.8, 0.8, 0.7, 0.6, 0.5, 0.4};
  for (std::size_t k = 0; k < 4; ++k) env[k] = head[k];
  for (std::size_t k = 4; k <= 24; ++k) env[k] = 1.0;
  for (std::size_t k = 0; k < 6; ++k) env[25 + k] = foot[k];

  FillDecrementTable(engine.frontend.decrements);
  engine.renderer.PrevUnitMarks = {0, 0};
  engine.voiceParams.PITCH_DEGRADATION = 30;
  engine.voiceParams.PITCHDN_SHIFT_TARGET = 10;
  engine.voiceParams.PITCHUP_SHIFT_TARGET = 20;
}

void RenderUnit(Engine& engine, UnitToken& token) {
  if (engine.queue.StopFlag) return;

  // A unit the voice lacks has no samples and no marks (the mark list is the single 0).
  const UnitView s = UnitSamples(engine.voice, token.name);
  const UnitView marks = UnitSamples(engine.voice, u"!" + token.name);
  SampleSeq z(marks.size() + 1, 0);
  std::copy(marks.begin(), marks.end(), z.begin());
  const std::int32_t m = upperBound(z);

  SampleSeq owned{0};  // the segment of the plain and cut paths, or a rebuilt one
  Segment y = viewOf(owned);
  std::vector<std::int32_t> x{0};
  bool plain = false;
  if (m == 0) {
    plain = true;
  } else if (token.state == code(UnitState::CutAtSecondMark)) {
    cutPath(s, z, owned);
    y = viewOf(owned);
  } else {
    plain = psolaPath(engine, token, s, z, y, x);
  }
  if (plain) {
    if (!plainPath(s, token.factor, owned)) return;
    y = viewOf(owned);
  }

  joinUnit(engine, token.state, z, y, owned, x);
  if (token.state == code(UnitState::SmoothFadeOut)) {
    owned = SmoothFadeOut(SampleSeq(y.data, y.data + y.length + 1));
    y = viewOf(owned);
  }
  appendUnit(engine, token.state, y, x);
}

SampleSeq SmoothFadeOut(const SampleSeq& segment) {
  if (segment.empty()) return segment;
  const std::int64_t n = lengthOf(segment);
  std::int16_t q = 0;  // 0 when n / 4 does not fit: then nothing is faded
  if (auto v = to16(static_cast<double>(n) / 4)) q = *v;

  // Up to n - q the gain is 1 and the average one sample wide: those samples stay as they are.
  SampleSeq r(segment);
  const std::int64_t from = std::max<std::int64_t>(n - q + 1, 0);
  if (from > n) return r;

  // prefix[k - base] = segment(base) + ... + segment(k - 1), for the moving average, which
  // reaches at most 30 samples back.
  const std::int64_t base = std::max<std::int64_t>(from - 31, 0);
  std::vector<std::int64_t> prefix(static_cast<std::size_t>(n - base) + 2, 0);
  for (std::int64_t k = base; k <= n; ++k)
    prefix[static_cast<std::size_t>(k - base) + 1] =
        prefix[static_cast<std::size_t>(k - base)] + segment[static_cast<std::size_t>(k)];
  auto sumUpTo = [&](std::int64_t k) {  // segment(base) + ... + segment(k - 1)
    return prefix[static_cast<std::size_t>(std::max(k, base) - base)];
  };

  double g = 1;
  std::int32_t w = 0;
  for (std::int64_t i = from; i <= n; ++i) {
    if (q != 0) g = static_cast<double>(n - i) / q;
    if (auto v = to32(-30 * (1 - g))) w = *v;
    const auto idx = static_cast<std::size_t>(i);
    if (i < n && i + w > 0) {
      const std::int64_t first = i + w;
      const std::int64_t sum = sumUpTo(i + 1) - sumUpTo(first);
      const double mean = static_cast<double>(sum) / static_cast<double>(i - first + 1);
      // A value that does not fit leaves 0, as in a result that starts all zero.
      const auto a = to32(g * mean);
      const auto b = a ? to16(*a) : std::nullopt;
      r[idx] = b ? *b : std::int16_t{0};
    }
  }
  return r;
}

namespace {

// Renders the tokens of a unit string onto WordBuffer as it stands. Returns false when StopFlag
// abandoned the word. origin: where the unit string rendered as a whole would have begun,
// relative to WordBuffer's first sample (<= 0). A unit without marks leaves the mark list {0},
// which joinUnit reads as a mark at the start of that whole; it becomes a mark at origin.
bool renderTokens(Engine& engine, std::u16string_view units, std::int64_t origin = 0) {
  UnitToken record;  // one record for all tokens, never cleared
  std::size_t begin = 0;
  while (true) {
    const std::size_t space = units.find(u' ', begin);
    parseToken(units.substr(begin, space == std::u16string_view::npos ? std::u16string_view::npos
                                                                      : space - begin),
               record);
    if (engine.renderer.beforeUnit) engine.renderer.beforeUnit(engine);
    if (engine.queue.StopFlag) return false;
    RenderUnit(engine, record);
    std::vector<std::int32_t>& marks = engine.renderer.PrevUnitMarks;
    if (origin != 0 && marks.size() == 1) marks.push_back(static_cast<std::int32_t>(origin));
    if (space == std::u16string_view::npos) break;
    begin = space + 1;
  }
  return true;
}

// The first sample of a word of n samples that a unit joined onto its end may change: joinUnit
// cuts back to the last unit's last synthesis mark and crossfades from its third-last mark (or
// kDefaultSpan before the last). One sample more is kept, so that the third-last mark stays
// above 0 once the held samples count from 0, as joinUnit reads a 0 there as missing. n when
// the end lies too far from the last mark for any join.
std::int64_t firstJoinable(const std::vector<std::int32_t>& marks, std::int64_t n) {
  const std::int64_t last = marks.empty() ? 0 : marks.back();
  if (n <= 0 || n - last >= kJoinReach) return n;
  std::int64_t first = marks.size() >= 3 ? marks[marks.size() - 3] : 0;
  if (first == 0) first = last - kDefaultSpan;
  // At least one sample is held, so that a join reaching beyond the end still finds a word.
  return std::clamp<std::int64_t>(std::min(first, last) - 1, 0, n - 1);
}

}  // namespace

SampleSeq RenderUnitString(Engine& engine, std::u16string_view units) {
  SampleSeq& wb = engine.renderer.WordBuffer;
  makeEmpty(wb);
  if (units.empty()) return wb;
  if (!renderTokens(engine, units)) makeEmpty(wb);
  return wb;
}

SampleSeq RenderFlowingUnitString(Engine& engine, std::u16string_view units, bool holdTail) {
  RendererState& r = engine.renderer;
  SampleSeq& wb = r.WordBuffer;
  wb.swap(r.HeldTail);
  makeEmpty(r.HeldTail);
  const std::int64_t origin = r.HeldOrigin;
  r.HeldOrigin = 0;
  if (!units.empty() && !renderTokens(engine, units, origin)) {
    makeEmpty(wb);
    return wb;
  }
  if (!holdTail) return wb;

  const std::int64_t n = lengthOf(wb);
  const std::int64_t from = firstJoinable(r.PrevUnitMarks, n);
  r.HeldOrigin = origin - from;
  r.HeldTail.assign(wb.begin() + from, wb.end());  // with the word's spare
  for (std::size_t k = 1; k < r.PrevUnitMarks.size(); ++k)
    r.PrevUnitMarks[k] = static_cast<std::int32_t>(r.PrevUnitMarks[k] - from);
  SampleSeq done(wb.begin(), wb.begin() + from);
  done.push_back(0);
  return done;
}

void DropHeldTail(Engine& engine) {
  makeEmpty(engine.renderer.HeldTail);
  engine.renderer.HeldOrigin = 0;
}

}  // namespace mluvix
