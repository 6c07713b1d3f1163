// SPDX-License-Identifier: GPL-3.0-or-later
// Mluvix against espeak-ng on the same Czech text, as a user runs them:
//   mluvix say -f TEXT -w out.wav      espeak-ng -v cs -f TEXT -w out.wav
// alternating, several repetitions:
//  - one pinned core: both pinned to the same single core. For each run: the CPU time of the
//    whole process (user + system, its threads included), its peak resident memory and the
//    seconds of audio in the WAV file it wrote. Prints the median CPU ratio of the pairs
//    (Mluvix / espeak-ng: below 1 is faster), both median real-time factors (audio seconds per
//    CPU second) and both peak RSS;
//  - all cores: 8 processes of one program at once, unpinned, then 8 of the other. Prints the
//    median CPU ratio of the rounds with each side's audio seconds per CPU second while all 8
//    run, and the audio per wall second over the cores they could use (at most 8), which
//    includes the disk's pace.
// The machine is shared: only ratios of paired runs mean much.
//
// usage: speed_compare MLUVIX TEXT REPETITIONS [MLUVIX-ARGS...]
//        speed_compare MLUVIX TEXT --memory
// TEXT may be a fortune file: its "%" separator lines are left out. --memory measures Mluvix's
// peak RSS for the text repeated 1, 16 and 64 times (written to /dev/null: 64 times is past
// what a WAV file can hold), with a 54 MB user dictionary, and for `mluvix call` chains of
// 1,000 and 40,000 calls.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Run {
  double cpu = 0;    // seconds, user + system
  long peakKb = 0;   // peak resident set
  double audio = 0;  // seconds in the WAV file
  bool ok = false;
};

// The audio length of a 16-bit PCM WAV file: its data chunk over its byte rate.
double waveSeconds(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
  };
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return 0;
  std::uint32_t byteRate = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = le32(at + 4);
    if (id == "fmt " && at + 20 <= b.size()) byteRate = le32(at + 16);
    if (id == "data") {
      // espeak-ng writing to a file leaves a streaming size in the header: take the file's.
      const std::uint64_t bytes = std::min<std::uint64_t>(size, b.size() - (at + 8));
      return byteRate ? static_cast<double>(bytes) / byteRate : 0;
    }
    at += 8 + size + (size & 1);
  }
  return 0;
}

// Starts the command, pinned to `cpu` unless it is negative, with its standard output (and
// its standard error, when errors is given) going to /dev/null (or to that file).
pid_t start(const std::vector<std::string>& command, int cpu, const fs::path& errors = {},
            const std::vector<std::string>& env = {}) {
  std::fflush(stdout);  // or the child's freopen writes the parent's buffer once more
  const pid_t pid = fork();
  if (pid == 0) {
    if (cpu >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    std::freopen("/dev/null", "w", stdout);
    if (!errors.empty()) std::freopen(errors.c_str(), "w", stderr);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Run finish(pid_t pid, const fs::path& wav) {
  Run run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.peakKb = usage.ru_maxrss;
  run.audio = wav.empty() ? 0 : waveSeconds(wav);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.cpu > 0 &&
           (wav.empty() || run.audio > 0);
  return run;
}

// Runs the command pinned to `cpu` and measures it.
Run measure(const std::vector<std::string>& command, int cpu, const fs::path& wav) {
  fs::remove(wav);
  return finish(start(command, cpu), wav);
}

// Audio seconds made by a batch of processes, per second of the wall clock and per CPU second.
struct Throughput {
  double perWallSecond = 0;
  double perCpuSecond = 0;
};

// Runs `count` copies of the command at once, unpinned, each writing its own WAV file (the
// "%" in the command's last argument replaced by the copy's number).
Throughput throughput(std::vector<std::string> command, int count) {
  const std::string pattern = command.back();
  std::vector<std::pair<pid_t, fs::path>> runs;
  const auto begun = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k) {
    std::string wav = pattern;
    wav.replace(wav.find('%'), 1, std::to_string(k));
    fs::remove(wav);
    command.back() = wav;
    runs.emplace_back(start(command, -1), wav);
  }
  double audio = 0, cpu = 0;
  bool ok = true;
  for (const auto& [pid, wav] : runs) {
    const Run r = finish(pid, wav);
    ok = ok && r.ok;
    audio += r.audio;
    cpu += r.cpu;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  if (!ok) return {};
  return {audio / wall, audio / cpu};
}

// Peak RSS of Mluvix in the cases of --memory.
int memoryReport(const std::string& mluvix, const fs::path& text, const fs::path& work) {
  std::ifstream in(text, std::ios::binary);
  const std::string once((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("peak RSS of mluvix say -f TEXT -w /dev/null (writing and memory only):\n");
  for (int times : {1, 16, 64}) {
    const fs::path big = work / ("text" + std::to_string(times) + ".txt");
    {
      std::ofstream out(big, std::ios::binary);
      for (int i = 0; i < times; ++i) out << once;
    }
    const Run r = finish(start({mluvix, "say", "-f", big.string(), "-w", "/dev/null"}, -1), {});
    std::printf("  %2dx the text (%zu KB): %.1f MB%s\n", times, once.size() * times / 1024,
                r.peakKb / 1024.0, r.ok ? "" : " (failed)");
  }
  // A user dictionary of 54 MB: two made-up words a line.
  const fs::path config = work / "config";
  fs::create_directories(config / "mluvix");
  {
    std::ofstream out(config / "mluvix" / "dict.def", std::ios::binary);
    std::uint32_t seed = 1;
    std::string line;
    for (std::size_t written = 0; written < 54u * 1024 * 1024; written += line.size()) {
      line.clear();
      for (int field = 0; field < 2; ++field) {
        seed = seed * 1103515245u + 12345u;
        for (std::uint32_t n = 4 + (seed >> 16) % 9, k = 0; k < n; ++k) {
          seed = seed * 1103515245u + 12345u;
          line += static_cast<char>('a' + (seed >> 16) % 26);
        }
        line += field == 0 ? ' ' : '\n';
      }
      out << line;
    }
  }
  const fs::path errors = work / "errors.txt";
  const Run d = finish(start({mluvix, "say", "Ahoj.", "-w", "/dev/null"}, -1, errors,
                             {"XDG_CONFIG_HOME=" + config.string()}),
                       {});
  std::ifstream err(errors);
  const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  std::printf("54 MB user dictionary: %.1f MB, %s\n", d.peakKb / 1024.0,
              said.find("larger than") != std::string::npos ? "refused with a message" : "loaded");
  for (int calls : {1000, 40000}) {
    std::vector<std::string> command{mluvix, "call"};
    for (int k = 0; k < calls; ++k) command.insert(command.end(), {"SetTempo", "10", "--"});
    command.push_back("GetTempo");
    const Run r = finish(start(command, -1), {});
    std::printf("mluvix call, %d calls: %.1f MB%s\n", calls, r.peakKb / 1024.0,
                r.ok ? "" : " (failed)");
  }
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: speed_compare MLUVIX TEXT REPETITIONS [MLUVIX-ARGS...]\n", stderr);
    return 2;
  }
  const std::string mluvix = argv[1];
  const fs::path source = argv[2];
  const bool memory = std::string_view(argv[3]) == "--memory";
  const int repetitions = std::max(1, std::atoi(argv[3]));
  std::vector<std::string> extra(argv + 4, argv + argc);

  std::ifstream in(source);
  if (!in) {
    std::fprintf(stderr, "speed_compare: cannot read %s\n", source.c_str());
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("speed_compare." + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path text = work / "text.txt";
  {
    std::ofstream out(text);
    std::string line;
    while (std::getline(in, line))
      if (line != "%") out << line << '\n';
  }

  if (memory) {
    const int rc = memoryReport(mluvix, text, work);
    fs::remove_all(work);
    return rc;
  }

  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int cpu = 0;
  while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;

  std::vector<std::string> ours{mluvix, "say"};
  ours.insert(ours.end(), extra.begin(), extra.end());
  ours.insert(ours.end(), {"-f", text.string(), "-w", (work / "mluvix.wav").string()});
  const std::vector<std::string> theirs{
      "espeak-ng", "-v", "cs", "-f", text.string(), "-w", (work / "espeak.wav").string()};

  std::printf("text: %s; %d repetitions, alternating, both on CPU %d\n", source.c_str(),
              repetitions, cpu);
  std::vector<double> ratios, ourRtf, theirRtf;
  long ourPeak = 0, theirPeak = 0;
  double ourAudio = 0, theirAudio = 0;
  for (int rep = 0; rep < repetitions; ++rep) {
    // Who goes first alternates too, so that neither always runs on a warm cache.
    Run a, b;
    if (rep % 2 == 0) {
      a = measure(ours, cpu, work / "mluvix.wav");
      b = measure(theirs, cpu, work / "espeak.wav");
    } else {
      b = measure(theirs, cpu, work / "espeak.wav");
      a = measure(ours, cpu, work / "mluvix.wav");
    }
    if (!a.ok || !b.ok) {
      std::fprintf(stderr, "speed_compare: a run failed (mluvix %s, espeak-ng %s)\n",
                   a.ok ? "ok" : "failed", b.ok ? "ok" : "failed");
      fs::remove_all(work);
      return 1;
    }
    std::printf("  run %d: mluvix %.3f s CPU, %ld KB; espeak-ng %.3f s CPU, %ld KB\n", rep + 1,
                a.cpu, a.peakKb, b.cpu, b.peakKb);
    ratios.push_back(a.cpu / b.cpu);
    ourRtf.push_back(a.audio / a.cpu);
    theirRtf.push_back(b.audio / b.cpu);
    ourPeak = std::max(ourPeak, a.peakKb);
    theirPeak = std::max(theirPeak, b.peakKb);
    ourAudio = a.audio;
    theirAudio = b.audio;
  }
  std::printf("audio: mluvix %.0f s, espeak-ng %.0f s\n", ourAudio, theirAudio);
  std::printf("median CPU ratio mluvix / espeak-ng: %.2f (mluvix %.2fx espeak-ng's speed)\n",
              median(ratios), 1 / median(ratios));
  std::printf("real-time factor (audio / CPU of the process): mluvix %.0f, espeak-ng %.0f\n",
              median(ourRtf), median(theirRtf));
  std::printf("peak RSS: mluvix %.1f MB, espeak-ng %.1f MB\n", ourPeak / 1024.0,
              theirPeak / 1024.0);

  // All cores: 8 processes at once, the programs alternating round by round.
  constexpr int kProcesses = 8;
  const int cores = std::min(kProcesses, CPU_COUNT(&allowed));
  ours.back() = (work / "mluvix-%.wav").string();
  std::vector<std::string> theirsAll = theirs;
  theirsAll.back() = (work / "espeak-%.wav").string();
  // Per core: the audio seconds each CPU second makes while all 8 run (cache and memory
  // shared), and the batch's audio per wall second over the cores (this one includes the
  // disk's pace: 8 files of 130 MB each are written and synced).
  std::vector<double> cpuRatios, wallRatios, ourCpu, theirCpu, ourWall, theirWall;
  for (int rep = 0; rep < repetitions; ++rep) {
    Throughput a, b;
    if (rep % 2 == 0) {
      a = throughput(ours, kProcesses);
      b = throughput(theirsAll, kProcesses);
    } else {
      b = throughput(theirsAll, kProcesses);
      a = throughput(ours, kProcesses);
    }
    if (a.perCpuSecond <= 0 || b.perCpuSecond <= 0) {
      std::fputs("speed_compare: a run of 8 at once failed\n", stderr);
      fs::remove_all(work);
      return 1;
    }
    std::printf(
        "  8 at once, round %d: mluvix %.0fx, espeak-ng %.0fx real time per CPU second; "
        "%.0fx and %.0fx per core of wall time\n",
        rep + 1, a.perCpuSecond, b.perCpuSecond, a.perWallSecond / cores, b.perWallSecond / cores);
    cpuRatios.push_back(b.perCpuSecond / a.perCpuSecond);
    wallRatios.push_back(a.perWallSecond / b.perWallSecond);
    ourCpu.push_back(a.perCpuSecond);
    theirCpu.push_back(b.perCpuSecond);
    ourWall.push_back(a.perWallSecond / cores);
    theirWall.push_back(b.perWallSecond / cores);
  }
  std::printf(
      "all cores (8 processes at once on %d cores): median CPU ratio mluvix / espeak-ng %.2f "
      "(mluvix %.0fx, espeak-ng %.0fx real time per CPU second); per core of wall time mluvix "
      "%.0fx, espeak-ng %.0fx (ratio %.2f)\n",
      cores, median(cpuRatios), median(ourCpu), median(theirCpu), median(ourWall),
      median(theirWall), median(wallRatios));
  fs::remove_all(work);
  return 0;
}
