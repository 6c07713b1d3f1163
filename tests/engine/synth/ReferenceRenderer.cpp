// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer as it was first written: every statement straight from its formulas, a cos()
// for every window sample, each unit copied out of the voice store and its grain buffer zeroed.
// Kept unchanged as the reference the fast renderer must match sample for sample.
#include "tests/engine/synth/ReferenceRenderer.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "engine/Engine.h"
#include "engine/frontend/Transcribe.h"
#include "engine/voice/VoiceDatabase.h"
#include "platform/text/Text.h"

namespace mluvix::reference {

namespace {

using platform::text::to16;
using platform::text::to32;

constexpr double kPi = 3.14159265358979;

// Above this distance from the previous unit's last synthesis mark the new unit is simply
// appended; below it the two are crossfaded.
constexpr std::int64_t kJoinReach = 350;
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

// Appending b (length m) to a (length n): b's elements 0 .. m land at n .. n + m, so a's spare
// is overwritten by b's first sample.
bool appendSeq(SampleSeq& a, const SampleSeq& b) {
  if (b.empty()) return true;
  const std::int64_t n = lengthOf(a);
  if (n + lengthOf(b) > kMaxRenderedSamples) return false;
  a.resize(static_cast<std::size_t>(n));
  a.insert(a.end(), b.begin(), b.end());
  return true;
}

// Y(pos) := to16(Y(pos) + w * s): dropped outside Y, skipped when it does not fit.
void addWeighted(SampleSeq& y, std::int64_t pos, double w, std::int16_t s) {
  if (!inRange(y, pos)) return;
  auto& target = y[static_cast<std::size_t>(pos)];
  if (auto v = to16(target + w * s)) target = *v;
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

// --- The three ways of making a unit's segment Y ---------------------------------------------

// Repetition of a unit without pitch marks. Returns false when the unit has no samples: then
// nothing is joined or appended.
bool plainPath(const SampleSeq& s, double factor, SampleSeq& y) {
  const std::int64_t nS = lengthOf(s);
  if (nS == 0) return false;
  const double whole = std::trunc(std::fabs(factor));
  const double frac = factor - std::floor(factor);
  if (whole * static_cast<double>(nS) <= static_cast<double>(kMaxRenderedSamples)) {
    const auto copies = static_cast<std::int64_t>(whole);
    for (std::int64_t c = 0; c < copies; ++c) appendSeq(y, s);
  }
  if (frac > 0) {
    appendSeq(y, s);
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
void cutPath(const SampleSeq& s, const SampleSeq& z, SampleSeq& y) {
  const std::int32_t z0 = readAt(z, 0);
  const std::int32_t z1 = readAt(z, 1);
  makeZeros(y, z1);
  for (std::int64_t t = 0; t < z0; ++t) {
    if (inRange(y, t)) y[static_cast<std::size_t>(t)] = readAt(s, t);
  }
  const std::int32_t n = z1 - z0;
  double w = 0;  // kept when n is 0 (the weight's division fails)
  for (std::int32_t i = 0; i <= n; ++i) {
    if (n != 0) w = 1 - (0.46 * std::cos(2 * kPi * (n - i) / (2.0 * n)) + 0.54);
    const std::int64_t idx = std::int64_t{z0} + i;
    if (!inRange(y, idx)) continue;
    if (auto v = to16(w * readAt(s, idx))) y[static_cast<std::size_t>(idx)] = *v;
  }
}

// PSOLA. Returns true when the unit is to be rendered by the plain path instead (factor -1).
// z may have its split mark made positive; x receives the synthesis marks.
bool psolaPath(Engine& engine, UnitToken& token, const SampleSeq& s, SampleSeq& z, SampleSeq& y,
               std::vector<std::int32_t>& x) {
  const std::int64_t nS = lengthOf(s);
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

  // A unit over five minutes gets no grain buffer: its grains are then dropped like any write
  // outside the segment.
  makeZeros(y, 2 * nS);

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
  double w = 0;  // kept across a grain whose window length is 0

  for (int k = 0; k < kMaxGrains; ++k) {
    // Pitch ramp over the expected number of periods.
    if (periods != 0) {
      if (state == 11) {
        if (auto v = to16(static_cast<double>(k) / periods * pitchDown)) shift = *v;
      } else if (state == 10) {
        if (auto v = to16(static_cast<double>(k) / periods * pitchUp))
          if (*v != std::numeric_limits<std::int16_t>::min())
            shift = static_cast<std::int16_t>(-*v);
      }
    }

    std::int64_t start = 0;
    if (i == 0) {
      start = readAt(z, 0);
      for (std::int64_t t = 0; t < start; ++t) {
        if (inRange(y, t)) y[static_cast<std::size_t>(t)] = readAt(s, t);
      }
      pos = start;
    } else {
      if (auto v = to16(static_cast<double>(pitchSum + shift))) d = *v;
      start = readAt(z, i - 1);
      pos = pos - (std::int64_t{readAt(z, i)} - readAt(z, i - 1)) + d;
    }

    const std::int64_t end = std::int64_t{readAt(z, i + 1)} - 1;
    const std::int64_t len = end - start;
    const std::int64_t markAt = readAt(z, i);
    for (std::int64_t t = start; t <= end; ++t) {
      const std::int64_t u = t - start;
      if (len != 0) {
        if (i == 0)
          w = 1 - (0.5 * std::cos(2 * kPi * static_cast<double>(len - u) /
                                  (2.0 * static_cast<double>(len))) +
                   0.5);
        else
          w = 1 -
              (0.5 * std::cos(2 * kPi * static_cast<double>(u) / static_cast<double>(len)) + 0.5);
      }
      if (t == markAt) {
        x.push_back(static_cast<std::int32_t>(pos));
        if (i == j) splitPos = pos;
      }
      addWeighted(y, pos, w, readAt(s, t));
      ++pos;
    }

    if (i > j + 1 && pos > tail + splitPos) {
      setLength(y, pos);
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
  return false;
}

// --- Join, fade and append -------------------------------------------------------------------

// Pitch-synchronous join: WordBuffer is cut back to the previous unit's last synthesis mark and
// crossfaded with the new unit, aligned on the new unit's third synthesis mark.
void joinUnit(Engine& engine, std::int32_t state, const SampleSeq& z, SampleSeq& y,
              std::vector<std::int32_t>& x) {
  if (state == 1 || state == 2) return;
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
  double a = 0;  // kept when span is 0 (the division fails)
  for (std::int64_t q = 0; q <= span; ++q) {
    if (span != 0) a = static_cast<double>(q) / static_cast<double>(span);
    const std::int64_t idx = first + q;
    const auto fadingOut = to32((1 - a) * readAt(wb, idx));
    const auto fadingIn = to32(readAt(y, offset - span + q) * a);
    if (!fadingOut || !fadingIn || !inRange(wb, idx)) continue;
    if (auto v = to16(static_cast<double>(*fadingOut) + *fadingIn))
      wb[static_cast<std::size_t>(idx)] = *v;
  }

  // Y := Y(offset ...): a negative remaining length fails and leaves Y whole.
  if (offset != 0) {
    const std::int64_t remaining = lengthOf(y) - offset;
    SampleSeq rest;
    if (makeZeros(rest, remaining)) {
      for (std::int64_t k = 0; k <= remaining; ++k)
        rest[static_cast<std::size_t>(k)] = readAt(y, offset + k);
      y = std::move(rest);
    }
  }
  if (x.size() >= 4) {
    std::vector<std::int32_t> kept{0};
    for (std::size_t k = 4; k < x.size(); ++k)
      kept.push_back(static_cast<std::int32_t>(std::int64_t{x[k]} - offset));
    x = std::move(kept);
  }
}

// Amplitude shaping by state, Volume, and the new PrevUnitMarks.
void appendUnit(Engine& engine, std::int32_t state, const SampleSeq& y,
                const std::vector<std::int32_t>& x) {
  SampleSeq& wb = engine.renderer.WordBuffer;
  const std::int64_t base = lengthOf(wb);
  const std::int64_t n = lengthOf(y);
  setLength(wb, base + n);  // on failure only the spare at base is written below

  std::vector<std::int32_t>& prev = engine.renderer.PrevUnitMarks;
  prev.assign(1, 0);
  for (std::size_t k = 1; k < x.size(); ++k) {
    if (auto v = to32(static_cast<double>(base + x[k]))) prev.push_back(*v);
  }

  const auto& envelope = engine.renderer.EnvelopeTable;
  const double volume = engine.queue.Volume / 10.0;
  std::int16_t p = 0;  // kept when n is 0
  for (std::int64_t k = 0; k <= n; ++k) {
    if (!inRange(wb, base + k)) break;  // every later write would be dropped as well
    std::int16_t v = readAt(y, k);
    const double kn = static_cast<double>(k);
    const double nn = static_cast<double>(n);
    if (n != 0) {
      if (auto pp = to16(kn / nn * 100)) p = *pp;
    }
    switch (state) {
      case 1:
        if (n != 0) {
          if (auto e = to16(kn / nn * 30); e && *e >= 0 && *e <= 30)
            if (auto vv = to16(v * envelope[static_cast<std::size_t>(*e)])) v = *vv;
        }
        break;
      case 2:
        if (p < 20)
          if (auto vv = to16(static_cast<double>(v) * p / 20)) v = *vv;
        break;
      case 3:
        if (p > 80)
          if (auto vv = to16(static_cast<double>(v) * (100 - p) / 20)) v = *vv;
        break;
      default:
        break;
    }
    if (auto out = to16(volume * v)) wb[static_cast<std::size_t>(base + k)] = *out;
  }
}

}  // namespace

void RenderUnit(Engine& engine, UnitToken& token) {
  if (engine.queue.StopFlag) return;

  SampleSeq s;     // a unit the voice lacks leaves no samples
  SampleSeq z{0};  // and no marks
  GetUnitSamples(engine.voice, token.name, s);
  GetUnitSamples(engine.voice, u"!" + token.name, z);
  if (z.empty()) z.assign(1, 0);
  const std::int32_t m = upperBound(z);

  SampleSeq y{0};
  std::vector<std::int32_t> x{0};
  bool plain = false;
  if (m == 0)
    plain = true;
  else if (token.state == 12)
    cutPath(s, z, y);
  else
    plain = psolaPath(engine, token, s, z, y, x);
  if (plain && !plainPath(s, token.factor, y)) return;

  joinUnit(engine, token.state, z, y, x);
  if (token.state == 11) y = reference::SmoothFadeOut(y);
  appendUnit(engine, token.state, y, x);
}

SampleSeq SmoothFadeOut(const SampleSeq& segment) {
  if (segment.empty()) return segment;
  const std::int64_t n = lengthOf(segment);
  SampleSeq r(segment.size(), 0);

  // prefix[k] = segment(0) + ... + segment(k - 1), for the moving average.
  std::vector<std::int64_t> prefix(segment.size() + 1, 0);
  for (std::size_t k = 0; k < segment.size(); ++k) prefix[k + 1] = prefix[k] + segment[k];

  std::int16_t q = 0;  // 0 when n / 4 does not fit: then nothing is faded
  if (auto v = to16(static_cast<double>(n) / 4)) q = *v;
  double g = 1;
  std::int32_t w = 0;
  for (std::int64_t i = 0; i <= n; ++i) {
    if (i > n - q) {
      if (q != 0) g = static_cast<double>(n - i) / q;
    } else {
      g = 1;
    }
    if (auto v = to32(-30 * (1 - g))) w = *v;
    const auto idx = static_cast<std::size_t>(i);
    if (i < n && i + w > 0) {
      const std::int64_t from = i + w;
      const std::int64_t sum =
          prefix[static_cast<std::size_t>(i) + 1] - prefix[static_cast<std::size_t>(from)];
      const double mean = static_cast<double>(sum) / static_cast<double>(i - from + 1);
      if (auto a = to32(g * mean))
        if (auto b = to16(*a)) r[idx] = *b;
    } else {
      r[idx] = segment[idx];
    }
  }
  return r;
}

SampleSeq RenderUnitString(Engine& engine, std::u16string_view units) {
  SampleSeq& wb = engine.renderer.WordBuffer;
  makeEmpty(wb);
  if (units.empty()) return wb;

  UnitToken record;  // one record for all tokens, never cleared
  std::size_t begin = 0;
  while (true) {
    const std::size_t space = units.find(u' ', begin);
    parseToken(units.substr(begin, space == std::u16string_view::npos ? std::u16string_view::npos
                                                                      : space - begin),
               record);
    if (engine.renderer.beforeUnit) engine.renderer.beforeUnit(engine);
    if (engine.queue.StopFlag) {
      makeEmpty(wb);
      return wb;
    }
    reference::RenderUnit(engine, record);  // qualified: the engine's own is found too
    if (space == std::u16string_view::npos) break;
    begin = space + 1;
  }
  return wb;
}

}  // namespace mluvix::reference
