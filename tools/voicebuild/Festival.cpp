#include "tools/voicebuild/Festival.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/voicebuild/UnitBuilder.h"

namespace mluvix::voice {

namespace {

std::string quoted(const std::filesystem::path& p) {
  std::string out = "\"";
  for (char c : p.string()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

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
  s.precision(4);
  s << std::fixed;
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
  s << "(track.save (item.feat (utt.relation.first utt 'TargetCoef) \"coefs\") "
    << quoted(dir / (item.file + ".trk")) << " \"est\")\n";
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

std::vector<double> ReadMarkTimes(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<double> times;
  double t;
  while (in >> t) times.push_back(t);
  return times;
}

std::vector<FestivalResult> SynthesiseWithFestival(
    const std::string& voice, const std::vector<FestivalItem>& items,
    const std::filesystem::path& dir, int jobs,
    const std::function<void(std::size_t, std::size_t)>& progress) {
  std::filesystem::create_directories(dir);
  jobs = std::clamp(jobs, 1, std::max<int>(1, static_cast<int>(items.size())));
  // Items are dealt out in turn, so that each process gets a similar share of the work.
  std::vector<std::string> scripts(static_cast<std::size_t>(jobs));
  for (auto& s : scripts) s = "(voice_" + voice + ")\n";
  for (std::size_t k = 0; k < items.size(); ++k) {
    scripts[k % static_cast<std::size_t>(jobs)] += itemScheme(items[k], dir);
  }
  std::vector<std::string> failures(static_cast<std::size_t>(jobs));
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back([&, j] {
      const auto script = dir / ("festival-" + std::to_string(j) + ".scm");
      const auto out = dir / ("festival-" + std::to_string(j) + ".out");
      std::ofstream(script) << scripts[static_cast<std::size_t>(j)];
      const std::string cmd =
          "festival -b " + shellQuoted(script) + " >" + shellQuoted(out) + " 2>&1 </dev/null";
      if (std::system(cmd.c_str()) != 0) failures[static_cast<std::size_t>(j)] = cmd;
    });
  }
  for (auto& w : workers) w.join();
  for (const auto& f : failures) {
    if (!f.empty()) throw std::runtime_error("Festival failed: " + f);
  }

  std::map<std::string, FestivalResult> byFile;
  for (int j = 0; j < jobs; ++j) {
    std::ifstream in(dir / ("festival-" + std::to_string(j) + ".out"));
    std::string line;
    while (std::getline(in, line)) {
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
  std::vector<FestivalResult> results;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const FestivalItem& item = items[k];
    auto it = byFile.find(item.file);
    if (it == byFile.end() || !std::filesystem::exists(dir / (item.file + ".wav"))) {
      throw std::runtime_error("Festival did not synthesise " + item.file + " (see " +
                               (dir / "festival-0.out").string() + ")");
    }
    const auto trk = dir / (item.file + ".trk");
    std::ofstream pm(dir / (item.file + ".pm"));
    pm.precision(6);
    pm << std::fixed;
    for (double t : readTrackTimes(trk)) pm << t << "\n";
    std::filesystem::remove(trk);
    results.push_back(it->second);
    if (progress) progress(k + 1, items.size());
  }
  return results;
}

std::size_t RecordFestival(const std::string& voice, double f0, const std::filesystem::path& dir,
                           int jobs, const std::vector<std::u16string>& only,
                           const std::function<void(std::size_t, std::size_t)>& progress) {
  std::vector<FestivalItem> items;
  std::vector<const InventoryUnit*> units;
  for (const InventoryUnit& u : Inventory()) {
    if (!only.empty() && std::find(only.begin(), only.end(), u.name) == only.end()) continue;
    char file[16];
    std::snprintf(file, sizeof file, "u%03zu", units.size());
    units.push_back(&u);
    items.push_back(FestivalItem{file, u.phones, f0, f0});
  }
  std::vector<FestivalItem> toSynthesise;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!units[k]->phones.empty()) toSynthesise.push_back(items[k]);
  }
  const std::vector<FestivalResult> results =
      SynthesiseWithFestival(voice, toSynthesise, dir, jobs, progress);
  std::size_t r = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    Labels labels;
    labels.name = units[k]->name;
    if (!units[k]->phones.empty()) {
      // Segments: the leading pause, the unit's phones, the trailing pause.
      const auto& seg = results[r++].segments;
      const std::size_t phones = units[k]->phones.size();
      if (seg.size() >= phones + 1) {
        labels.begin = seg[0].second;
        labels.end = seg[phones].second;
        if (units[k]->kind == UnitKind::Pair) labels.split = seg[units[k]->vowelPhone].second;
        if (units[k]->keepAfter >= 0) {
          labels.end = seg[units[k]->vowelPhone].second + units[k]->keepAfter;
        }
      }
    }
    WriteLabels(dir / (items[k].file + ".lab"), labels);
  }
  return items.size();
}

}  // namespace mluvix::voice
