// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/UnitBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "platform/text/Text.h"
#include "tools/voicebuild/Loudness.h"

namespace mluvix::voice {

namespace {

constexpr double kPi = 3.14159265358979;

// How far a labelled split may move into a weak vowel onset, seconds. The part before the
// split is played at its recorded length, which lengthens the syllable: with the moves the
// demo sentence lasts 2.61 s in Male against Festival's 2.69 s (2.33 s without them).
constexpr double kMaxSplitDelay = 0.090;

double rmsOf(const std::vector<double>& x, std::size_t from, std::size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return 0;
  double e = 0;
  for (std::size_t k = from; k < to; ++k) e += x[k] * x[k];
  return std::sqrt(e / static_cast<double>(to - from));
}

int toSample(double seconds, int rate) {
  return static_cast<int>(std::lround(seconds * rate));
}

// First and last sample of the sounding part: frames of 5 ms within 40 dB of the loudest.
std::pair<int, int> soundingRange(const std::vector<double>& x, int rate) {
  const int hop = rate / 200;
  double loudest = 0;
  std::vector<double> level;
  for (std::size_t s = 0; s + hop <= x.size(); s += hop) {
    level.push_back(rmsOf(x, s, s + hop));
    loudest = std::max(loudest, level.back());
  }
  const double floor = loudest * 0.01;
  int first = -1, last = -1;
  for (int f = 0; f < static_cast<int>(level.size()); ++f) {
    if (level[f] >= floor) {
      if (first < 0) first = f;
      last = f;
    }
  }
  if (first < 0) return {0, static_cast<int>(x.size())};
  return {std::max(0, first * hop - hop), std::min(static_cast<int>(x.size()), (last + 2) * hop)};
}

// Evenly spaced marks between a and b (exclusive) so that no gap exceeds `period` by much.
void fillGap(std::vector<int>& out, int a, int b, double period) {
  const int pieces = static_cast<int>(std::lround((b - a) / period));
  for (int k = 1; k < pieces; ++k)
    out.push_back(a + static_cast<int>(std::lround((b - a) * k / static_cast<double>(pieces))));
}

// Marks cleaned up: epochs closer than half a period to the one before are dropped, and gaps
// longer than 1.7 periods are filled evenly, so that every grain spans about two periods.
std::vector<int> regularise(const std::vector<int>& epochs, double period) {
  std::vector<int> kept;
  for (int e : epochs) {
    if (kept.empty() || e - kept.back() >= period * 0.5) kept.push_back(e);
  }
  std::vector<int> out;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0 && kept[k] - kept[k - 1] > period * 1.7) fillGap(out, kept[k - 1], kept[k], period);
    out.push_back(kept[k]);
  }
  return out;
}

// The release of a stop: the first millisecond whose high-frequency level (of the differenced
// signal, so that a slow drift during the closure does not count) stands well above the
// closure (ten times the median level of the unit's first fifth) and reaches a tenth of the
// loudest millisecond; refined to the first sample there of at least a third of its peak.
int findRelease(const std::vector<double>& x, int rate) {
  std::vector<double> d(x.size(), 0.0);
  for (std::size_t k = 1; k < x.size(); ++k) d[k] = x[k] - x[k - 1];
  const std::size_t hop = static_cast<std::size_t>(rate / 1000);
  std::vector<double> level;
  for (std::size_t s = 0; s + hop <= d.size(); s += hop) level.push_back(rmsOf(d, s, s + hop));
  if (level.empty()) return 0;
  const double loudest = *std::max_element(level.begin(), level.end());
  std::vector<double> head(
      level.begin(), level.begin() + static_cast<long>(std::max<std::size_t>(1, level.size() / 5)));
  std::nth_element(head.begin(), head.begin() + static_cast<long>(head.size() / 2), head.end());
  const double threshold = std::max(head[head.size() / 2] * 10, loudest * 0.1);
  for (std::size_t f = 0; f < level.size(); ++f) {
    if (level[f] < threshold) continue;
    const std::size_t s = f * hop;
    double peak = 0;
    for (std::size_t k = s; k < s + hop; ++k) peak = std::max(peak, std::abs(d[k]));
    for (std::size_t k = s; k < s + hop; ++k) {
      if (std::abs(d[k]) >= peak / 3) return static_cast<int>(k);
    }
  }
  return 0;
}

// Evenly spaced marks from the start to the end of the unit, continuing the marks found: the
// unvoiced stretches of a voiced consonant then overlap-add back to the recording too.
void spreadMarks(std::vector<int>& marks, int n, double period) {
  if (period <= 0) return;
  const int step = static_cast<int>(std::lround(period));
  std::vector<int> out;
  if (marks.empty()) {
    for (int m = step / 2; m < n - step / 2; m += step) out.push_back(m);
  } else {
    for (int m = marks.front() - step; m > step / 4; m -= step) out.insert(out.begin(), m);
    out.insert(out.end(), marks.begin(), marks.end());
    for (int m = marks.back() + step; m < n - step / 2; m += step) out.push_back(m);
  }
  marks.swap(out);
}

}  // namespace

Labels ReadLabels(const std::filesystem::path& path) {
  Labels l;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key, value;
    ls >> key >> value;
    if (value.empty()) continue;
    if (key == "name")
      l.name = platform::text::fromUtf8(value);
    else if (key == "begin")
      l.begin = platform::text::leadingNumber(value);
    else if (key == "split")
      l.split = platform::text::leadingNumber(value);
    else if (key == "end")
      l.end = platform::text::leadingNumber(value);
  }
  return l;
}

void WriteLabels(const std::filesystem::path& path, const Labels& l) {
  std::ofstream out(path);
  out.precision(6);
  out << std::fixed;
  if (!l.name.empty()) out << "name " << platform::text::toUtf8(l.name) << "\n";
  if (l.begin) out << "begin " << *l.begin << "\n";
  if (l.split) out << "split " << *l.split << "\n";
  if (l.end) out << "end " << *l.end << "\n";
}

AnalysedUnit AnalyseUnit(const Recording& rec, const Labels& labels, UnitKind kind,
                         bool voicedOnset, const EpochOptions& opt,
                         const std::vector<double>& knownMarks) {
  AnalysedUnit u;
  u.name = labels.name;
  u.kind = kind;
  const int rate = kVoiceRate;
  const std::vector<double> x = resample(rec.samples, rec.rate, rate);
  if (kind == UnitKind::Silence) {
    u.samples.assign(50, 0.0);
    return u;
  }

  const auto [soundFrom, soundTo] = soundingRange(x, rate);
  int begin = labels.begin ? toSample(*labels.begin, rate) : soundFrom;
  int end = labels.end ? toSample(*labels.end, rate) : soundTo;
  begin = std::clamp(begin, 0, static_cast<int>(x.size()));
  end = std::clamp(end, begin, static_cast<int>(x.size()));
  u.samples.assign(x.begin() + begin, x.begin() + end);
  const int n = static_cast<int>(u.samples.size());
  if (kind == UnitKind::Unmarked || kind == UnitKind::Voiced || kind == UnitKind::Stop) {
    // The neighbours' steady parts: from 80 to 20 ms before the unit and 20 to 80 ms after.
    // Only a neighbour louder than the consonant is a vowel; a pause is not.
    const int near = toSample(0.020, rate), far = toSample(0.080, rate);
    const double own = rmsOf(u.samples, 0, u.samples.size());
    const double before = begin >= far ? rmsOf(x, begin - far, begin - near) : 0;
    const double after = rmsOf(x, end + near, end + far);
    const double louder = std::max(before, after);
    if (labels.begin && labels.end && louder > own) u.neighbourRms = louder;
  }

  if (kind == UnitKind::Unmarked) return u;

  if (kind == UnitKind::Stop) {
    // Evenly spaced marks that overlap-add back to the recording, the first two around the
    // release: a stop inside a word is cut at its second mark, just after its burst.
    int release = findRelease(u.samples, rate);
    // Every stop gets a closure of 45 ms before its release: padded with silence when the
    // recording carries its closure in the pause before it, shortened when it is longer.
    const int closure = toSample(0.045, rate);
    if (release < closure) {
      u.samples.insert(u.samples.begin(), static_cast<std::size_t>(closure - release), 0.0);
    } else {
      u.samples.erase(u.samples.begin(), u.samples.begin() + (release - closure));
    }
    release = closure;
    const int len = static_cast<int>(u.samples.size());
    const int first = std::max(1, release - toSample(0.0005, rate));
    // 8 ms apart, closer when the part after the release is too short for four marks.
    const int spacing = std::max(1, std::min(toSample(0.008, rate), (len - first) / 4));
    for (int m = first; m < len - spacing / 2; m += spacing) u.marks.push_back(m);
    if (u.marks.size() < 4) u.marks.clear();
    return u;
  }

  std::vector<int> epochs;
  if (!knownMarks.empty()) {
    // The synthesiser's own marks, moved to this rate; the period is their median spacing.
    std::vector<int> all;
    for (double t : knownMarks) all.push_back(toSample(t, rate));
    std::vector<int> gaps;
    for (std::size_t k = 1; k < all.size(); ++k) {
      if (all[k] > all[k - 1]) gaps.push_back(all[k] - all[k - 1]);
    }
    if (!gaps.empty()) {
      std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
      u.period = gaps[gaps.size() / 2];
    }
    for (int e : all) {
      if (e > begin && e < end - 1) epochs.push_back(e - begin);
    }
  } else {
    // Epochs are found on the whole recording, so that the filter has settled at the unit's
    // edges.
    u.period = estimatePeriod(x, rate, opt);
    for (int e : detectEpochs(x, rate, opt)) {
      if (e > begin && e < end - 1) epochs.push_back(e - begin);
    }
  }
  if (u.period <= 0 || epochs.empty()) {
    if (kind != UnitKind::Voiced) u.notes.push_back("no voicing found");
    return u;
  }

  int splitAt = -1;  // sample of the consonant-vowel boundary
  if (kind == UnitKind::Pair) {
    if (labels.split) {
      splitAt = toSample(*labels.split, rate) - begin;
      // After a stop or a voiceless consonant Festival's vowel starts weak (aspiration, the
      // transition out of the release: up to 60 ms at 10 to 20 dB below the vowel), and the
      // renderer plays a shortened vowel from its split mark on. The split therefore moves
      // to the first period within 4.4 dB (0.6) of the steady vowel's level, by at most
      // kMaxSplitDelay; what lies before it is kept as recorded, with the consonant.
      const int edge = toSample(0.030, rate);
      const double steady = rmsOf(u.samples, static_cast<std::size_t>(std::max(0, splitAt) + edge),
                                  static_cast<std::size_t>(std::max(0, n - edge)));
      const int half = static_cast<int>(u.period / 2);
      const int latest = splitAt + toSample(kMaxSplitDelay, rate);
      for (int e : epochs) {
        if (e < splitAt - u.period * 0.25) continue;
        if (e > latest) break;
        if (rmsOf(u.samples, static_cast<std::size_t>(std::max(0, e - half)),
                  static_cast<std::size_t>(e + half)) >= steady * 0.6) {
          splitAt = std::max(splitAt, e);
          break;
        }
      }
    } else {
      // The vowel starts where the level first reaches half the level of the unit's second
      // half, at a voiced epoch.
      const double vowelLevel = rmsOf(u.samples, n / 2, n);
      const int hop = rate / 200;
      splitAt = 0;
      for (int e : epochs) {
        if (rmsOf(u.samples, e, e + hop) >= vowelLevel * 0.5) {
          splitAt = e;
          break;
        }
      }
    }
    if (!voicedOnset) {
      std::erase_if(epochs, [&](int e) { return e < splitAt - u.period * 0.25; });
    }
  }
  u.marks = regularise(epochs, u.period);
  if (kind == UnitKind::Voiced) spreadMarks(u.marks, n, u.period);
  if (kind == UnitKind::Pair && !u.marks.empty()) {
    // The first mark at or after the boundary (within a quarter period before it).
    u.split = static_cast<int>(u.marks.size()) - 1;
    for (std::size_t k = 0; k < u.marks.size(); ++k) {
      if (u.marks[k] >= splitAt - u.period * 0.25) {
        u.split = static_cast<int>(k);
        break;
      }
    }
  }
  const int vowelFrom = kind == UnitKind::Pair && u.split >= 0 ? u.marks[u.split] : 0;
  if (kind == UnitKind::Pair || kind == UnitKind::Vowel) {
    // The part of the vowel a short vowel keeps: the renderer plays a vowel from its split
    // mark on, shortened to 0.3 of its length (0.5 when long). Festival's vowels rise over
    // their first 100 ms after some consonants (by up to 8 dB for i), so the steady middle
    // would level them louder than they are heard.
    const int kept = static_cast<int>(0.3 * (n - vowelFrom));
    u.vowelRms = rmsOf(u.samples, vowelFrom, vowelFrom + kept);
    const int edge = toSample(0.030, rate);
    u.steadyRms = rmsOf(u.samples, vowelFrom + edge, n - edge);
  }
  if (u.marks.size() < 4) {
    if (kind != UnitKind::Voiced) u.notes.push_back("fewer than four marks; stored without marks");
    u.marks.clear();
    u.split = -1;
  }
  return u;
}

void MarkEvenly(AnalysedUnit& unit, double period) {
  unit.marks.clear();
  spreadMarks(unit.marks, static_cast<int>(unit.samples.size()), period);
  if (unit.marks.size() < 4) unit.marks.clear();
}

std::vector<double> LevelUnits(std::vector<AnalysedUnit>& units, double targetRms) {
  std::vector<double> gains(units.size(), 0.0);
  std::vector<double> vowelGains, steadyToKept;
  for (std::size_t k = 0; k < units.size(); ++k) {
    if (units[k].vowelRms > 0) {
      gains[k] = targetRms / units[k].vowelRms;
      vowelGains.push_back(gains[k]);
      if (units[k].steadyRms > 0) steadyToKept.push_back(units[k].steadyRms / units[k].vowelRms);
    }
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 1.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double medianGain = median(vowelGains);
  // A neighbour's level is of its steady middle; vowels are levelled by the part heard of
  // them, which rises towards the middle: the typical ratio of the two carries it over.
  const double steadyPerKept = median(steadyToKept);
  for (std::size_t k = 0; k < units.size(); ++k) {
    if (gains[k] == 0) {
      gains[k] = units[k].neighbourRms > 0 ? targetRms * steadyPerKept / units[k].neighbourRms
                                           : medianGain;
    }
    for (double& s : units[k].samples) s *= gains[k];
  }
  return gains;
}

double LevelVoice(std::vector<AnalysedUnit>& units, double targetDb) {
  std::vector<double> all;
  for (const AnalysedUnit& u : units) all.insert(all.end(), u.samples.begin(), u.samples.end());
  const double level = ActiveSpeechLevel(all, kVoiceRate);
  if (level <= -200) return 1;
  const double gain = std::pow(10.0, (targetDb - level) / 20);
  for (AnalysedUnit& u : units) {
    for (double& s : u.samples) s *= gain;
  }
  return gain;
}

BuiltUnit FinishUnit(const AnalysedUnit& unit) {
  BuiltUnit b;
  b.name = unit.name;
  const int n = static_cast<int>(unit.samples.size());
  // Raised-cosine fades of 2 ms at both ends, so that a unit appended without a
  // pitch-synchronous join starts and ends at rest.
  const int fade = std::min(n / 4, kVoiceRate / 500);
  b.samples.resize(static_cast<std::size_t>(std::max(n, 1)), 0);
  for (int k = 0; k < n; ++k) {
    double g = 1;
    if (k < fade) g = 0.5 - 0.5 * std::cos(kPi * (k + 0.5) / fade);
    if (n - 1 - k < fade) g *= 0.5 - 0.5 * std::cos(kPi * (n - 1 - k + 0.5) / fade);
    const double v = std::nearbyint(unit.samples[static_cast<std::size_t>(k)] * 32767.0 * g);
    b.samples[static_cast<std::size_t>(k)] =
        static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0));
  }
  for (std::size_t k = 0; k < unit.marks.size(); ++k) {
    const auto m = static_cast<std::int16_t>(unit.marks[k]);
    b.marks.push_back(static_cast<int>(k) == unit.split ? static_cast<std::int16_t>(-m) : m);
  }
  return b;
}

std::vector<std::string> CheckUnit(const BuiltUnit& unit, UnitKind kind) {
  std::vector<std::string> problems;
  const int n = static_cast<int>(unit.samples.size());
  const int m = static_cast<int>(unit.marks.size());
  const bool wantsMarks = kind == UnitKind::Vowel || kind == UnitKind::Pair ||
                          kind == UnitKind::Voiced || kind == UnitKind::Stop;
  if (!wantsMarks) {
    if (m > 0) problems.push_back("has marks but should be played whole");
    return problems;
  }
  if (m == 0) {
    problems.push_back("no pitch marks");
    return problems;
  }
  if (m < 4) problems.push_back("fewer than four marks: the grain loop never stops");
  int split = -1, negatives = 0, prev = 0;
  bool ordered = true;
  for (int k = 0; k < m; ++k) {
    const int v = std::abs(unit.marks[static_cast<std::size_t>(k)]);
    if (unit.marks[static_cast<std::size_t>(k)] < 0) {
      ++negatives;
      if (split < 0) split = k;
    }
    if (v <= prev && k > 0) ordered = false;
    if (v <= 0 || v >= n) ordered = false;
    prev = v;
  }
  if (!ordered) problems.push_back("marks not ascending inside the unit");
  if (negatives > 1) problems.push_back("more than one split mark");
  if (kind == UnitKind::Pair && split < 0) problems.push_back("no split mark");
  if (kind != UnitKind::Pair && split > 0) problems.push_back("split mark after the first mark");
  if (split >= 0 && split > m - 4) problems.push_back("split mark among the last three marks");
  if (kind == UnitKind::Vowel || kind == UnitKind::Pair) {
    const int vowelFrom = std::abs(unit.marks[static_cast<std::size_t>(std::max(split, 0))]);
    if (n - vowelFrom < kVoiceRate / 5) problems.push_back("vowel shorter than 0.2 s");
  }
  if (kind == UnitKind::Stop && m >= 2) {
    // The closure before the first mark is quiet, the burst lies between the first two.
    const int z0 = std::abs(unit.marks[0]), z1 = std::abs(unit.marks[1]);
    int before = 0, burst = 0;
    for (int k = 0; k < z0; ++k)
      before = std::max(before, std::abs(int{unit.samples[static_cast<std::size_t>(k)]}));
    for (int k = z0; k < z1 && k < n; ++k)
      burst = std::max(burst, std::abs(int{unit.samples[static_cast<std::size_t>(k)]}));
    if (burst == 0 || before * 3 > burst)
      problems.push_back("first two marks not around the release");
  }
  return problems;
}

}  // namespace mluvix::voice
