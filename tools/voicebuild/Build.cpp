// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/voicebuild/Build.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iomanip>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/text/Text.h"
#include "tools/voicebuild/Festival.h"
#include "tools/voicebuild/Inventory.h"
#include "tools/voicebuild/UnitBuilder.h"

namespace mluvix::voice {

namespace {

// Period of the reference voice (100 Hz at 22,050 Hz) for which the engine's default pitch
// parameters (declination 30, fall 10, rise 20 samples per period) were chosen. A voice of
// another pitch gets them scaled, so that its intonation moves by the same musical interval.
constexpr double kReferencePeriod = 220.5;

std::string utf8(const std::u16string& s) {
  return platform::text::toUtf8(s);
}

}  // namespace

// Works in phases over two parallel vectors: jobs[k] and units[k] describe the same unit to the
// end. Threads analyse the recordings, then this thread levels them, derives the pitch, finishes
// and checks each unit and writes the files. A failed analysis throws before anything is written,
// while problems found by CheckUnit are only reported and the voice is still written.
BuildReport BuildVoice(const BuildOptions& opt, std::ostream& log) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(opt.input)) throw std::runtime_error("no folder " + opt.input.string());
  // Every X.wav is a unit; an X.lab alone can name the silence unit.
  std::set<fs::path> bases;
  // The set folds X.wav and X.lab into one base and sorts the bases, so the order of units does
  // not depend on how the folder is listed. Extensions are compared exactly: X.WAV is passed over.
  for (const auto& e : fs::directory_iterator(opt.input)) {
    const auto ext = e.path().extension();
    if (ext == ".wav" || ext == ".lab") bases.insert(e.path().parent_path() / e.path().stem());
  }
  struct Job {
    fs::path base;
    Labels labels;
    UnitKind kind;
    bool voicedOnset;
  };
  std::vector<Job> jobs;
  for (const fs::path& b : bases) {
    // The extension is appended to the string because replace_extension would cut a name with a
    // dot: base "a.b" must give "a.b.lab", not "a.lab".
    Job j{b, ReadLabels(fs::path(b.string() + ".lab")), UnitKind::Unmarked, false};
    if (j.labels.name.empty()) j.labels.name = platform::text::fromUtf8(b.filename().string());
    // The inventory decides the kind where it knows the name; the guess from spelling serves only
    // names outside it.
    if (const InventoryUnit* inv = FindInventoryUnit(j.labels.name)) {
      j.kind = inv->kind;
      j.voicedOnset = inv->voicedOnset;
    } else {
      j.kind = GuessKind(j.labels.name);
      j.voicedOnset = j.kind == UnitKind::Pair && !IsVoicelessConsonant(j.labels.name.substr(0, 1));
    }
    // A label without a recording is dropped silently unless it names the silence unit, which
    // needs no sound.
    if (j.kind != UnitKind::Silence && !fs::exists(b.string() + ".wav")) continue;
    jobs.push_back(std::move(j));
  }
  if (jobs.empty()) throw std::runtime_error("no recordings in " + opt.input.string());

  // Both vectors get their full size before the threads start. Each worker writes only the slots
  // of the index it drew, so no lock is needed, but nothing may resize them while the pool runs.
  std::vector<AnalysedUnit> units(jobs.size());
  std::vector<std::string> errors(jobs.size());
  std::atomic<std::size_t> next{0}, done{0};
  // hardware_concurrency may return 0 when the count is unknown; the max below then still leaves
  // one thread.
  int threads =
      opt.jobs > 0 ? opt.jobs : std::min(8, static_cast<int>(std::thread::hardware_concurrency()));
  threads = std::max(1, threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // The atomic increment hands each index to exactly one thread, so long and short recordings
      // spread themselves over the pool.
      for (std::size_t k = next++; k < jobs.size(); k = next++) {
        try {
          const Job& j = jobs[k];
          Recording rec;
          // Silence is analysed from an empty recording at the voice's rate, even if a WAV lies
          // beside its label.
          if (j.kind == UnitKind::Silence) {
            rec.rate = kVoiceRate;
          } else {
            rec = readRecording(j.base.string() + ".wav");
          }
          // Festival's recordings come with the marks it synthesised them with.
          std::vector<double> knownMarks;
          const fs::path pm = j.base.string() + ".pm";
          if (opt.useKnownMarks && fs::exists(pm)) knownMarks = ReadMarkTimes(pm);
          units[k] = AnalyseUnit(rec, j.labels, j.kind, j.voicedOnset, {}, knownMarks);
        } catch (const std::exception& e) {
          // An exception that left the thread function would end the process, so its text is kept
          // for the main thread to throw after the join.
          errors[k] = e.what();
        }
        // Counted after a failure too; otherwise the progress loop would wait forever.
        ++done;
      }
    });
  }
  // Progress from this thread only, so that lines never interleave.
  while (opt.progress && done < jobs.size()) {
    log << "\ranalysing " << done << "/" << jobs.size() << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Only after the join may this thread read units and errors.
  for (auto& t : pool) t.join();
  if (opt.progress) log << "\ranalysing " << jobs.size() << "/" << jobs.size() << "\n";
  // Reports the first failure in job order, not the first to happen, so thread timing does not
  // choose the message.
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    if (!errors[k].empty()) throw std::runtime_error(jobs[k].base.string() + ": " + errors[k]);
  }

  // Vowels levelled against each other first (unless asked not to), then one gain brings the
  // whole voice to its level.
  if (opt.levelEachVowel) LevelUnits(units, 0.1);
  LevelVoice(units, opt.levelDb);

  BuildReport report;
  std::vector<double> periods;
  for (std::size_t k = 0; k < units.size(); ++k) {
    // Only units with a measured period and marks have a say in the pitch of the voice, and stops
    // have none.
    if (units[k].period > 0 && !units[k].marks.empty() && jobs[k].kind != UnitKind::Stop) {
      periods.push_back(units[k].period);
    }
  }
  if (!periods.empty()) {
    std::sort(periods.begin(), periods.end());
    // The median, so that a few misjudged periods do not shift the voice. With an even count it is
    // the upper middle value: 200, 210, 220, 230 give 220.
    report.periodSamples = periods[periods.size() / 2];
  }
  BuiltVoice voice;
  for (std::size_t k = 0; k < units.size(); ++k) {
    // Needs the period of the whole voice, hence a second loop after the median. The period is
    // still 0 here if no unit qualified.
    if (jobs[k].kind == UnitKind::Voiced && units[k].marks.empty()) {
      MarkEvenly(units[k], report.periodSamples);
    }
    for (const std::string& note : units[k].notes) {
      log << utf8(units[k].name) << ": " << note << "\n";
    }
    // The marks must be settled by now. CheckUnit looks at the finished unit, the form that goes
    // into the file.
    voice.units.push_back(FinishUnit(units[k]));
    for (const std::string& p : CheckUnit(voice.units.back(), jobs[k].kind)) {
      report.problems.push_back(utf8(units[k].name) + ": " + p);
    }
  }
  if (report.periodSamples > 0) {
    // A voice with a period of 110.25 samples has scale 0.5 and gets 15, 5 and 10. Without a
    // measured period the defaults of VoiceParams stay.
    const double scale = report.periodSamples / kReferencePeriod;
    voice.params.pitchDeg = static_cast<int>(std::lround(30 * scale));
    voice.params.pitchDn = static_cast<int>(std::lround(10 * scale));
    voice.params.pitchUp = static_cast<int>(std::lround(20 * scale));
  }
  // Comes after the scaling so that the caller's value wins; the fall and the rise keep their
  // scaled values.
  if (opt.pitchDeg) voice.params.pitchDeg = *opt.pitchDeg;
  WriteVoice(voice, opt.output);

  report.params = voice.params;
  report.units = voice.units.size();
  for (const BuiltUnit& u : voice.units) {
    report.samples += u.samples.size() + u.marks.size();
    if (!u.marks.empty()) ++report.marked;
  }
  // Read from the disk, so it has to follow WriteVoice.
  report.bytes = fs::file_size(IndexPath(opt.output)) + fs::file_size(SamplePath(opt.output));
  for (const std::string& p : report.problems) log << "problem: " << p << "\n";
  // The fixed format with one decimal stays set on the stream, so the pitch in Hz is printed that
  // way too.
  log << "built " << IndexPath(opt.output).string() << " + .vce: " << report.units << " units ("
      << report.marked << " with pitch marks), " << report.samples << " samples, " << std::fixed
      << std::setprecision(1) << report.samples / double(kVoiceRate) << " s, " << report.bytes
      << " bytes; pitch " << (report.periodSamples > 0 ? kVoiceRate / report.periodSamples : 0)
      << " Hz, pitch_deg " << voice.params.pitchDeg << ", PITCHDN " << voice.params.pitchDn
      << ", PITCHUP " << voice.params.pitchUp << "\n";
  return report;
}

// Reads a built voice back and runs the same CheckUnit on it as the build does. The result is the
// number of issues plus the number of missing inventory units, so 0 means a complete voice with no
// issue found.
int ShowVoiceInfo(const std::filesystem::path& base, bool listUnits, std::ostream& out) {
  const BuiltVoice voice = ReadVoice(base);
  int problems = 0;
  std::set<std::u16string> names;
  std::size_t samples = 0, marked = 0;
  for (const BuiltUnit& u : voice.units) {
    names.insert(u.name);
    samples += u.samples.size();
    if (!u.marks.empty()) ++marked;
    const InventoryUnit* inv = FindInventoryUnit(u.name);
    // Derived from the name again, by the same rule as in BuildVoice.
    const UnitKind kind = inv ? inv->kind : GuessKind(u.name);
    const std::vector<std::string> issues = CheckUnit(u, kind);
    // A unit with issues gets its line even when no list was asked for, so that its problems have
    // a heading.
    if (listUnits || !issues.empty()) {
      int split = -1;
      for (std::size_t k = 0; k < u.marks.size(); ++k) {
        // The sign of a mark is a flag and its magnitude the position; the first negative one is
        // the split. Marks 100, 320, -540, -760 print "split #2 at 540".
        if (u.marks[k] < 0) {
          split = static_cast<int>(k);
          break;
        }
      }
      out << std::left << std::setw(4) << utf8(u.name) << std::right << std::setw(6)
          << u.samples.size() << " samples " << std::setw(3) << u.marks.size() << " marks";
      if (!u.marks.empty()) {
        out << " [" << std::abs(u.marks.front()) << " .. " << std::abs(u.marks.back()) << "]";
      }
      if (split >= 0) out << " split #" << split << " at " << std::abs(u.marks[split]);
      out << "\n";
    }
    for (const std::string& issue : issues) {
      out << "  problem: " << utf8(u.name) << ": " << issue << "\n";
      ++problems;
    }
  }
  std::vector<std::string> missing;
  for (const InventoryUnit& inv : Inventory()) {
    if (!names.count(inv.name)) missing.push_back(utf8(inv.name));
  }
  out << voice.units.size() << " units (" << marked << " with pitch marks), " << samples
      << " samples (" << std::fixed << std::setprecision(1) << samples / double(kVoiceRate)
      << " s)\n";
  auto param = [&](const char* key, bool has, int v) {
    // Tells a value found in the voice from a mere default, which is shown as "not set".
    out << key << " " << (has ? std::to_string(v) : std::string("not set")) << "\n";
  };
  param("pitch_deg", voice.hasPitchDeg, voice.params.pitchDeg);
  param("PITCHDN", voice.hasPitchDn, voice.params.pitchDn);
  param("PITCHUP", voice.hasPitchUp, voice.params.pitchUp);
  if (missing.empty()) {
    out << "inventory: complete\n";
  } else {
    out << "inventory: " << missing.size() << " missing:";
    for (const auto& m : missing) out << " " << m;
    out << "\n";
    problems += static_cast<int>(missing.size());
  }
  return problems;
}

}  // namespace mluvix::voice
