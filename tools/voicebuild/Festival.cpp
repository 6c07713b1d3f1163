// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Festival.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/text/Text.h"
#include "tools/voicebuild/Audio.h"
#include "tools/voicebuild/UnitBuilder.h"

namespace mluvix::voice {

namespace {

// Writes a path as a Scheme string literal. Quotes and backslashes in the path get a backslash in
// front, so that neither can end the literal early or start an escape.
std::string quoted(const std::filesystem::path& p) {
  std::string out = "\"";
  for (char c : p.string()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Inside single quotes the shell takes every character literally except the quote itself, which
// has to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (char c : p.string()) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// The Scheme that synthesises one item and prints "SEG file name end name end ...".
std::string itemScheme(const FestivalItem& item, const std::filesystem::path& dir) {
  std::ostringstream s;
  // Fixed notation with four decimals keeps small values out of exponent form: 0.00005 would
  // otherwise be written as 5e-05.
  s.precision(4);
  s << std::fixed;
  // The glide is spread over the phones alone; the two pauses do not count towards the total.
  double total = 0;
  for (const Phone& p : item.phones) total += p.seconds;
  s << "(set! utt (Utterance Segments ((# " << kPauseSeconds << ")";
  double t = 0;
  for (const Phone& p : item.phones) {
    // Pitch targets at both ends of every phone, on a straight line from f0From to f0To;
    // target times are relative to the phone's start.
    const double a = item.f0From + (item.f0To - item.f0From) * (total > 0 ? t / total : 0);
    t += p.seconds;
    const double b = item.f0From + (item.f0To - item.f0From) * (total > 0 ? t / total : 0);
    s << " (" << p.name << " " << p.seconds << " (0.0 " << a << ") (" << p.seconds << " " << b
      << "))";
  }
  s << " (# " << kPauseSeconds << "))))\n";
  s << "(utt.synth utt)\n";
  s << "(utt.save.wave utt " << quoted(dir / (item.file + ".wav")) << " 'riff)\n";
  // The track's time column is what SynthesiseWithFestival later turns into the .pm file.
  s << "(track.save (item.feat (utt.relation.first utt 'TargetCoef) \"coefs\") "
    << quoted(dir / (item.file + ".trk")) << " \"est\")\n";
  // The timing goes to standard output as one line per item, which runBatches picks out by its
  // "SEG " prefix. It splits that line at white space, so item.file must not contain any.
  s << "(format t \"SEG " << item.file << "\")\n";
  s << "(mapcar (lambda (x) (format t \" %s %f\" (item.name x) (item.feat x \"end\"))) "
       "(utt.relation.items utt 'Segment))\n";
  s << "(format t \"\\n\")\n";
  return s.str();
}

// Frame times (first column) of an ASCII EST track.
std::vector<double> readTrackTimes(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  bool data = false;
  std::vector<double> times;
  while (std::getline(in, line)) {
    // Everything up to and including the EST_Header_End line is skipped, since header lines could
    // otherwise be taken for frames. A file that cannot be opened gives an empty list.
    if (!data) {
      data = line.rfind("EST_Header_End", 0) == 0;
      continue;
    }
    std::istringstream ls(line);
    double t;
    if (ls >> t) times.push_back(t);
  }
  return times;
}

}  // namespace

// Reading stops at the first thing that is not a number. A missing file gives an empty list, not
// an error.
std::vector<double> ReadMarkTimes(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<double> times;
  double t;
  while (in >> t) times.push_back(t);
  return times;
}

// Standard input comes from /dev/null, so the process cannot wait for or take input from the
// terminal. Only an exit status of zero counts as success.
bool RunFestivalProcess(const std::filesystem::path& script, const std::filesystem::path& output) {
  const std::string cmd =
      "festival -b " + shellQuoted(script) + " >" + shellQuoted(output) + " 2>&1 </dev/null";
  return std::system(cmd.c_str()) == 0;
}

std::optional<NoiseBurst> FindNoiseBurst(const std::vector<double>& samples, double maxJump,
                                         std::size_t from, std::size_t to) {
  NoiseBurst worst;
  to = std::min(to, samples.size());
  // Starts at 1 at the earliest because each step looks back one sample. The jump into sample
  // `from` is included, so ranges that meet at an index leave no gap between them.
  for (std::size_t k = std::max<std::size_t>(from, 1); k < to; ++k) {
    const double jump = std::abs(samples[k] - samples[k - 1]);
    // The strict comparison keeps the first of several equal jumps, and below a jump of exactly
    // maxJump still passes.
    if (jump > worst.jump) worst = NoiseBurst{k, jump};
  }
  if (worst.jump > maxJump) return worst;
  return std::nullopt;
}

std::optional<NoiseBurst> FindNoiseBurst(const std::vector<double>& samples, int rate,
                                         const FestivalItem& item, const FestivalResult& timing) {
  const auto& seg = timing.segments;
  // Without at least two segments the pauses cannot be told from the phones, so the whole
  // recording is held to the item's own limit.
  if (seg.size() < 2 || rate <= 0) return FindNoiseBurst(samples, item.maxJump);
  auto at = [&](double seconds) {
    // The clamp comes before the cast because converting a negative double to an unsigned type is
    // undefined.
    return static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate)));
  };
  // The leading pause ends where seg[0] ends, the trailing one begins where the last but one
  // segment ends.
  const std::size_t speechFrom = at(seg.front().second - kPauseMarginSeconds);
  const std::size_t speechTo = at(seg[seg.size() - 2].second + kPauseMarginSeconds);
  std::optional<NoiseBurst> worst;
  // Of the bursts found in the three stretches the one with the largest jump is reported, whatever
  // limit it broke.
  auto keep = [&](std::optional<NoiseBurst> b) {
    if (b && (!worst || b->jump > worst->jump)) worst = b;
  };
  keep(FindNoiseBurst(samples, kMaxJumpPause, 0, speechFrom));
  keep(FindNoiseBurst(samples, item.maxJump, speechFrom, speechTo));
  keep(FindNoiseBurst(samples, kMaxJumpPause, speechTo));
  return worst;
}

namespace {

// One Festival process: the items (indices into the caller's list) and its files.
struct Batch {
  std::vector<std::size_t> items;
  std::filesystem::path script, output;
};

// Runs the batches, `jobs` processes at once, and collects the segment lines of their
// outputs into byFile. Throws when a process fails.
void runBatches(const std::string& voice, const std::vector<FestivalItem>& items,
                const std::vector<Batch>& batches, const std::filesystem::path& dir, int jobs,
                const FestivalRunner& runner, std::map<std::string, FestivalResult>& byFile) {
  for (const Batch& b : batches) {
    // Every process starts without a chosen voice, so each script selects it before its first
    // item.
    std::string script = "(voice_" + voice + ")\n";
    for (std::size_t k : b.items) script += itemScheme(items[k], dir);
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before a worker starts Festival on it.
    std::ofstream(b.script) << script;
  }
  // One char per batch, not vector<bool>: workers write different elements at the same time, and
  // packed bits would share memory.
  std::vector<char> failed(batches.size(), 0);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  // At least one worker and no more than there are batches. The inner max keeps the upper bound
  // from falling below the lower one when there are no batches, which std::clamp does not allow.
  const int n = std::clamp(jobs, 1, std::max(1, static_cast<int>(batches.size())));
  for (int j = 0; j < n; ++j) {
    workers.emplace_back([&] {
      // The atomic counter hands each batch index to exactly one worker, and a worker that
      // finishes early simply takes the next one.
      for (std::size_t b; (b = next++) < batches.size();) {
        if (!runner(batches[b].script, batches[b].output)) failed[b] = 1;
      }
    });
  }
  // The flags and the output files are read only after all workers have ended. A failed batch
  // therefore does not stop the others; the first failed one by index is reported afterwards.
  for (auto& w : workers) w.join();
  for (std::size_t b = 0; b < batches.size(); ++b) {
    if (failed[b]) {
      throw std::runtime_error("Festival failed on " + batches[b].script.string() + " (see " +
                               batches[b].output.string() + ")");
    }
  }
  for (const Batch& b : batches) {
    std::ifstream in(b.output);
    std::string line;
    while (std::getline(in, line)) {
      // The output holds Festival's messages as well, since standard error goes to the same file.
      if (line.rfind("SEG ", 0) != 0) continue;
      std::istringstream ls(line.substr(4));
      std::string file, name;
      double end;
      ls >> file;
      FestivalResult r;
      while (ls >> name >> end) r.segments.emplace_back(name, end);
      byFile[file] = r;
    }
  }
}

std::string itemName(const FestivalItem& item) {
  return item.name.empty() ? item.file : "\"" + item.name + "\" (" + item.file + ")";
}

// The noise burst in an item's recording, if any. Throws when the recording is missing.
std::optional<NoiseBurst> burstIn(const FestivalItem& item, const std::filesystem::path& dir,
                                  const std::map<std::string, FestivalResult>& byFile,
                                  const std::filesystem::path& output, int& rate) {
  const auto wav = dir / (item.file + ".wav");
  // Both signs of success are needed: the SEG line gives the timing, the wav the samples. On a
  // retry the wav of the earlier attempt may still exist, so the missing timing entry is what
  // shows that nothing new was made.
  if (!byFile.contains(item.file) || !std::filesystem::exists(wav)) {
    throw std::runtime_error("Festival did not synthesise " + itemName(item) + " (see " +
                             output.string() + ")");
  }
  const Recording rec = readRecording(wav);
  rate = rec.rate;
  return FindNoiseBurst(rec.samples, rec.rate, item, byFile.at(item.file));
}

}  // namespace

std::vector<FestivalResult> SynthesiseWithFestival(const std::string& voice,
                                                   const std::vector<FestivalItem>& items,
                                                   const std::filesystem::path& dir,
                                                   const FestivalOptions& options) {
  std::filesystem::create_directories(dir);
  // Items are dealt out in turn, so that each process gets a similar share of the work.
  const std::size_t per = std::max<std::size_t>(1, options.batch);
  // Division rounded up: 50 items at 24 per process give 73 / 24 = 3 batches. Dealt out in turn
  // below they hold 17, 17 and 16 items, so none exceeds the limit.
  std::vector<Batch> batches((items.size() + per - 1) / per);
  for (std::size_t b = 0; b < batches.size(); ++b) {
    const std::string base = "festival-" + std::to_string(b);
    batches[b].script = dir / (base + ".scm");
    batches[b].output = dir / (base + ".out");
  }
  for (std::size_t k = 0; k < items.size(); ++k) batches[k % batches.size()].items.push_back(k);
  std::map<std::string, FestivalResult> byFile;
  runBatches(voice, items, batches, dir, options.jobs, options.runner, byFile);

  // Each item's last output file, for messages.
  std::vector<std::filesystem::path> outputOf(items.size());
  for (const Batch& b : batches) {
    for (std::size_t k : b.items) outputOf[k] = b.output;
  }
  // `bad` holds item indices, while `why` and `rates` have one slot per item and mean something
  // only where check has filled them.
  std::vector<std::size_t> bad;
  std::vector<NoiseBurst> why(items.size());
  std::vector<int> rates(items.size(), 0);
  auto check = [&](std::size_t k) {
    const std::optional<NoiseBurst> burst = burstIn(items[k], dir, byFile, outputOf[k], rates[k]);
    if (burst) {
      why[k] = *burst;
      bad.push_back(k);
    }
  };
  auto describe = [&](std::size_t k) {
    std::ostringstream s;
    s.precision(2);
    s << std::fixed << itemName(items[k]) << ": noise burst at "
      << (rates[k] > 0 ? static_cast<double>(why[k].at) / rates[k] : 0.0) << " s (a jump of "
      << why[k].jump << " full scale)";
    return s.str();
  };
  for (std::size_t k = 0; k < items.size(); ++k) check(k);

  // Every item still bad is made again alone in a fresh process, all of them side by side.
  for (int attempt = 1; !bad.empty() && attempt <= options.tries; ++attempt) {
    std::vector<Batch> again;
    for (std::size_t k : bad) {
      if (options.note) options.note(describe(k) + "; recording it again alone");
      // Item and attempt are both in the name, so processes running side by side do not share
      // files and the output of earlier attempts stays available.
      const std::string base = "festival-" + items[k].file + "-" + std::to_string(attempt);
      again.push_back(Batch{{k}, dir / (base + ".scm"), dir / (base + ".out")});
      outputOf[k] = again.back().output;
      // Without this the old timing would be taken for that of the new recording if the retry
      // printed no SEG line.
      byFile.erase(items[k].file);
    }
    runBatches(voice, items, again, dir, options.jobs, options.runner, byFile);
    // The list is moved aside because check appends to `bad` while the tried items are gone
    // through. The clear is needed since a moved-from vector has no guaranteed contents.
    const std::vector<std::size_t> tried = std::move(bad);
    bad.clear();
    for (std::size_t k : tried) check(k);
  }
  // With `tries` at 0 the loop above never runs, and a single burst in the first pass ends here.
  if (!bad.empty()) {
    std::string msg = "Festival keeps putting noise into its recordings:";
    for (std::size_t k : bad) {
      msg += "\n  " + describe(k);
      if (options.tries > 0) {
        msg += ", also when made alone " + std::to_string(options.tries) + " times";
      }
    }
    throw std::runtime_error(msg);
  }

  // Pitch marks are written only once every recording has passed, so they come from the track of
  // the last attempt. The results keep the order of `items`, which RecordFestival relies on.
  std::vector<FestivalResult> results;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const FestivalItem& item = items[k];
    const auto trk = dir / (item.file + ".trk");
    std::ofstream pm(dir / (item.file + ".pm"));
    pm.precision(6);
    pm << std::fixed;
    for (double t : readTrackTimes(trk)) pm << t << "\n";
    std::filesystem::remove(trk);
    results.push_back(byFile.at(item.file));
    if (options.progress) options.progress(k + 1, items.size());
  }
  return results;
}

std::vector<FestivalResult> SynthesiseWithFestival(
    const std::string& voice, const std::vector<FestivalItem>& items,
    const std::filesystem::path& dir, int jobs,
    const std::function<void(std::size_t, std::size_t)>& progress) {
  FestivalOptions options;
  options.jobs = jobs;
  options.progress = progress;
  return SynthesiseWithFestival(voice, items, dir, options);
}

std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           int jobs, const std::vector<std::u16string>& only,
                           const std::function<void(std::size_t, std::size_t)>& progress) {
  FestivalOptions options;
  options.jobs = jobs;
  options.progress = progress;
  return RecordFestival(voice, f0, dir, options, only);
}

std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           const FestivalOptions& options,
                           const std::vector<std::u16string>& only) {
  std::vector<FestivalItem> items;
  std::vector<const InventoryUnit*> units;
  for (const InventoryUnit& u : Inventory()) {
    // An empty `only` selects the whole inventory.
    if (!only.empty() && std::find(only.begin(), only.end(), u.name) == only.end()) continue;
    char file[16];
    // The number counts the chosen units, not their place in the inventory: with two names in
    // `only` the files are u000 and u001.
    std::snprintf(file, sizeof file, "u%03zu", units.size());
    units.push_back(&u);
    // The unit between its carrier phones: the item's segments are then the leading pause,
    // the carrier before, the unit's phones, the carrier after and the trailing pause.
    std::vector<Phone> phones;
    if (!u.phones.empty()) {
      const Carrier carrier = CarrierOf(u, options.carriers);
      if (!carrier.before.name.empty()) phones.push_back(carrier.before);
      phones.insert(phones.end(), u.phones.begin(), u.phones.end());
      phones.push_back(carrier.after);
    }
    // Both pitch ends are f0, which makes the unit flat. Vowels get the tighter jump limit.
    items.push_back(FestivalItem{file, phones, f0, f0, platform::text::toUtf8(u.name),
                                 u.kind == UnitKind::Vowel ? kMaxJumpVowel : kMaxJumpSpeech});
  }
  // Units without phones are not synthesised but keep their number and still get a .lab file.
  std::vector<FestivalItem> toSynthesise;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!units[k]->phones.empty()) toSynthesise.push_back(items[k]);
  }
  const std::vector<FestivalResult> results =
      SynthesiseWithFestival(voice, toSynthesise, dir, options);
  // Counts synthesised units only, so it can lag behind k: if unit 1 has no phones, unit 2 takes
  // results[1].
  std::size_t r = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    Labels labels;
    labels.name = units[k]->name;
    if (!units[k]->phones.empty()) {
      // Cut at Festival's own boundaries: from the end of the carrier before to the end of
      // the unit's last phone.
      const auto& seg = results[r++].segments;
      const std::size_t phones = units[k]->phones.size();
      // Must come from the same carriers as when the item was built, because it decides how far
      // the unit's phones are shifted in the segment list.
      const std::size_t before = CarrierOf(*units[k], options.carriers).before.name.empty() ? 0 : 1;
      // With too few segments no cuts are set, and the labels are written with the name alone
      // filled in.
      if (seg.size() >= phones + before + 2) {
        // Segments carry end times, so a phone starts where the segment before it ends. For two
        // phones with a carrier before, the list is pause, carrier, phone 0, phone 1, carrier,
        // pause: phone 0 starts at the end of seg[1] and phone 1 ends at the end of seg[3].
        auto startOfPhone = [&](std::size_t phone) { return seg[phone + before].second; };
        auto endOfPhone = [&](std::size_t phone) { return startOfPhone(phone + 1); };
        labels.begin = startOfPhone(0);
        // Only the first letter of the name is tested, so pairs beginning with a sonorant are
        // moved too.
        if (std::u16string_view(u"lmnňjv").find(units[k]->name.front()) != std::u16string::npos)
          labels.begin = *labels.begin - options.sonorantLead;
        // releaseAfter is counted from the end of the last phone, so a positive value reaches into
        // the carrier after it.
        labels.end = endOfPhone(phones - 1) + units[k]->releaseAfter;
        const std::size_t vowel = units[k]->vowelPhone;
        if (units[k]->kind == UnitKind::Pair) labels.split = startOfPhone(vowel);
        // A keepAfter of zero or more replaces the end set above, releaseAfter included: a vowel
        // starting at 0.40 s with keepAfter 0.05 ends the unit at 0.45 s. This has to follow the
        // general rule to take effect.
        if (units[k]->keepAfter >= 0) labels.end = startOfPhone(vowel) + units[k]->keepAfter;
        const std::u16string& name = units[k]->name;
        // The whole name is compared, so pairs that begin with these consonants keep their end.
        if (name == u"f" || name == u"s" || name == u"š" || name == u"ch")
          labels.end = *labels.end - options.fricativeTrim;
      }
    }
    WriteLabels(dir / (items[k].file + ".lab"), labels);
  }
  // Includes the units without phones, for which only labels were written.
  return items.size();
}

}  // namespace mluvix::voice
