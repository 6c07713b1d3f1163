// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix-voice: builds a voice (N.idx + N.vce) from a folder of recordings, lists a voice, and
// makes recordings of every unit with an installed Czech voice of Festival.
//
//   mluvix-voice build DIR -o OUT/N [--level DB] [--source-balance] [--pitch-deg N]
//                      [--jobs N] [--quiet] [--strict]
//   mluvix-voice info N [--units]
//   mluvix-voice record-festival --voice FESTVOICE [--f0 HZ] [--sonorant-lead S]
//                                [--fricative-trim S] [--carrier PHONE=V,V]... [--jobs N]
//                                [--batch N] [--tries N] [--only U,U] DIR
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mluvix/Version.h"
#include "platform/text/Text.h"
#include "tools/voicebuild/Build.h"
#include "tools/voicebuild/Festival.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using namespace mluvix::voice;

// Parses the command line and hands each verb to the library: build to BuildVoice, info to
// ShowVoiceInfo, record-festival to RecordFestival. main takes the verb off and passes the
// remaining arguments on; each handler checks them all before it starts its work, so a usage error
// leaves nothing half done. Exit codes are shared: 2 for a wrong command line, 1 for an exception
// or for reported problems (in build only with --strict), 0 otherwise.
int usage() {
  std::cerr << "usage:\n"
               "  mluvix-voice build DIR -o OUT/N [--level DB] [--source-balance] [--pitch-deg "
               "N] [--jobs N] "
               "[--quiet] [--strict]\n"
               "  mluvix-voice info N [--units]\n"
               "  mluvix-voice record-festival --voice FESTVOICE [--f0 HZ] [--sonorant-lead S] "
               "[--fricative-trim S] [--carrier PHONE=V,V]... [--jobs N] [--batch N] [--tries N] "
               "[--only U,U,...] DIR\n"
               "  mluvix-voice --version\n";
  return 2;
}

// The value after an option, or exits through usage.
bool takeValue(const Args& a, std::size_t& k, std::string& value) {
  // Moves k onto the value, so the caller's loop steps past it and doesn't take it for another
  // argument. When the option comes last, k and value stay as they were.
  if (k + 1 >= a.size()) return false;
  value = a[++k];
  return true;
}

// readlink writes no terminating zero, so the string is built from the returned length. When the
// link can't be read, the current directory stands in.
fs::path executableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return fs::current_path();
  return fs::path(std::string(buf, static_cast<std::size_t>(n))).parent_path();
}

int build(const Args& a) {
  BuildOptions opt;
  std::string v;
  bool strict = false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] == "-o") {
      if (!takeValue(a, k, v)) return usage();
      opt.output = v;
    } else if (a[k] == "--level") {
      if (!takeValue(a, k, v)) return usage();
      opt.levelDb = std::atof(v.c_str());
    } else if (a[k] == "--source-balance") {
      opt.levelEachVowel = false;
    } else if (a[k] == "--pitch-deg") {
      if (!takeValue(a, k, v)) return usage();
      opt.pitchDeg = std::atoi(v.c_str());
    } else if (a[k] == "--jobs") {
      if (!takeValue(a, k, v)) return usage();
      opt.jobs = std::atoi(v.c_str());
    } else if (a[k] == "--quiet") {
      opt.progress = false;
    } else if (a[k] == "--strict") {
      strict = true;
    } else if (opt.input.empty()) {
      opt.input = a[k];
    } else {
      // The first bare argument was the input folder; a second one is an error.
      return usage();
    }
  }
  if (opt.input.empty() || opt.output.empty()) return usage();
  const BuildReport r = BuildVoice(opt, std::cerr);
  // The voice is written even with problems (they are listed); --strict makes them fail.
  return strict && !r.problems.empty() ? 1 : 0;
}

int info(const Args& a) {
  bool units = false;
  std::string name;
  for (const std::string& s : a) {
    if (s == "--units")
      units = true;
    else if (name.empty())
      name = s;
    else
      return usage();
  }
  if (name.empty()) return usage();
  // A path to the voice, or the name of a voice beside the built engine library.
  fs::path base = name;
  // The path as given wins. Otherwise a program in X/bin looks for the name in X/lib, and if that
  // has no index either, base stays as typed.
  if (!fs::exists(IndexPath(base))) {
    const fs::path beside = executableDir() / ".." / "lib" / name;
    if (fs::exists(IndexPath(beside))) base = beside;
  }
  const int problems = ShowVoiceInfo(base, units, std::cout);
  return problems == 0 ? 0 : 1;
}

int recordFestival(const Args& a) {
  std::string voice, v;
  double f0 = 100;
  FestivalOptions opt;
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1. With
  // 8 threads the default is 4; an explicit --jobs isn't held to that cap.
  opt.jobs = std::min(4, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
  std::vector<std::u16string> only;
  fs::path dir;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] == "--voice") {
      if (!takeValue(a, k, voice)) return usage();
    } else if (a[k] == "--f0") {
      if (!takeValue(a, k, v)) return usage();
      f0 = std::atof(v.c_str());
    } else if (a[k] == "--jobs") {
      if (!takeValue(a, k, v)) return usage();
      opt.jobs = std::max(1, std::atoi(v.c_str()));
    } else if (a[k] == "--batch") {
      if (!takeValue(a, k, v)) return usage();
      opt.batch = static_cast<std::size_t>(std::max(1, std::atoi(v.c_str())));
    } else if (a[k] == "--tries") {
      if (!takeValue(a, k, v)) return usage();
      opt.tries = std::max(0, std::atoi(v.c_str()));
    } else if (a[k] == "--sonorant-lead") {
      if (!takeValue(a, k, v)) return usage();
      // Values in seconds outside the range are pulled to its nearer end rather than refused: 0.2
      // becomes 0.05.
      opt.sonorantLead = std::clamp(std::atof(v.c_str()), 0.0, 0.05);
    } else if (a[k] == "--fricative-trim") {
      if (!takeValue(a, k, v)) return usage();
      opt.fricativeTrim = std::clamp(std::atof(v.c_str()), 0.0, 0.03);
    } else if (a[k] == "--carrier") {
      // PHONE=BEFORE,AFTER: Festival's phone of a consonant and the vowels it goes between.
      if (!takeValue(a, k, v)) return usage();
      // The comma is searched for from the equals sign on, so one inside PHONE isn't taken for the
      // separator. In "z=a,e", eq is 1 and comma is 3, which gives "z", "a" and "e".
      const std::size_t eq = v.find('='), comma = v.find(',', eq == std::string::npos ? 0 : eq);
      if (eq == std::string::npos || eq == 0 || comma == std::string::npos || comma == eq + 1 ||
          comma + 1 == v.size())
        return usage();
      const std::string before = v.substr(eq + 1, comma - eq - 1), after = v.substr(comma + 1);
      // Exactly one of the five plain letters passes. This also refuses a third vowel: "z=a,e,i"
      // leaves "e,i" as the second part.
      const auto vowel = [](const std::string& p) {
        return p.size() == 1 && std::string_view("aeiou").find(p[0]) != std::string_view::npos;
      };
      if (!vowel(before) || !vowel(after)) return usage();
      opt.carriers.push_back({v.substr(0, eq), before, after});
    } else if (a[k] == "--only") {
      if (!takeValue(a, k, v)) return usage();
      std::size_t from = 0;
      // Without a further comma, find gives npos and min turns it into the end of the text; from
      // then passes the size and the loop ends. In "ba,,be" the commas at 2 and 3 enclose nothing,
      // so only "ba" and "be" are added. A repeated --only adds to the list.
      while (from <= v.size()) {
        const std::size_t comma = std::min(v.find(',', from), v.size());
        if (comma > from) only.push_back(platform::text::fromUtf8(v.substr(from, comma - from)));
        from = comma + 1;
      }
    } else if (dir.empty()) {
      dir = a[k];
    } else {
      return usage();
    }
  }
  // atof gives 0 for text that isn't a number, so such an --f0 is refused here too.
  if (voice.empty() || dir.empty() || f0 <= 0) return usage();
  // The carriage return rewrites the same terminal line. With 45 units it shows 20, 40 and,
  // because of the d == t test, the final 45.
  opt.progress = [](std::size_t d, std::size_t t) {
    if (d == t || d % 20 == 0) std::cerr << "\rrecording " << d << "/" << t << std::flush;
  };
  opt.note = [](const std::string& what) { std::cerr << what << "\n"; };
  const std::size_t n = RecordFestival(voice, f0, dir, opt, only);
  // The leading newline leaves the progress line, which has no line end of its own.
  std::cerr << "\nrecorded " << n << " units with Festival voice " << voice << " into "
            << dir.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string verb = argv[1];
  if (verb == "--version") {
    std::cout << "mluvix-voice " MLUVIX_VERSION "\n";
    return 0;
  }
  // With the verb alone, argc is 2 and both pointers are equal, so args is empty and the handler
  // answers with the usage text.
  const Args args(argv + 2, argv + argc);
  // Failures deeper down, such as an unreadable index or a unit that can't be stored, arrive as
  // exceptions and end here as one message and exit code 1. An unknown verb matches nothing and
  // falls through to usage.
  try {
    if (verb == "build") return build(args);
    if (verb == "info") return info(args);
    if (verb == "record-festival") return recordFestival(args);
  } catch (const std::exception& e) {
    std::cerr << "mluvix-voice " << verb << ": " << e.what() << "\n";
    return 1;
  }
  return usage();
}
