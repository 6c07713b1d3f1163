// mluvix render [--voice PATH/NAME] [--pitch P] [--tempo T] [--volume V] (-w FILE.wav |
// --samples) UNITSTRING...: renders each unit string as one word, in order, through the
// engine's renderer (the synthesis marks of one word carry over to the next, as in speech).
// -w writes the words' samples one after the other into a 22,050 Hz mono 16-bit WAV file;
// --samples prints each word's samples, the spare last element included, as one line of
// integers. Pitch, tempo and volume are set through the public interface, so they take its
// units and limits (pitch in quarter samples per period, tempo clamped to -10 .. 10).
//
// Unit strings may start with "-" (a silence token such as "-,10,0"): only the exact option
// names are options, and "--" ends the options.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "platform/waveout/WaveOut.h"
#include "tools/mluvix/EngineClient.h"
#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {

namespace {

constexpr const char* kVerb = "render";

int usage() {
  std::fputs(
      "usage: mluvix render [--voice PATH/NAME] [--pitch P] [--tempo T] [--volume V] "
      "(-w FILE.wav | --samples) UNITSTRING...\n",
      stderr);
  return 2;
}

}  // namespace

int verbRender(const Args& args) {
  std::optional<std::string> voice, wavPath;
  std::optional<std::int32_t> pitch, tempo, volume;
  bool printSamples = false;
  std::vector<std::string> units;

  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsDone) {
      const bool takesValue =
          a == "--voice" || a == "--pitch" || a == "--tempo" || a == "--volume" || a == "-w";
      if (takesValue) {
        if (i + 1 >= args.size()) return usage();
        const std::string& value = args[++i];
        if (a == "--voice") {
          voice = value;
        } else if (a == "-w") {
          wavPath = value;
        } else {
          const auto n = parseInteger(value, INT32_MIN, INT32_MAX);
          if (!n) {
            std::fprintf(stderr, "mluvix render: %s needs an integer, not '%s'\n", a.c_str(),
                         value.c_str());
            return 2;
          }
          (a == "--pitch"   ? pitch
           : a == "--tempo" ? tempo
                            : volume) = static_cast<std::int32_t>(*n);
        }
        continue;
      }
      if (a == "--samples") {
        printSamples = true;
        continue;
      }
      if (a == "--") {
        optionsDone = true;
        continue;
      }
    }
    units.push_back(a);
  }
  if (units.empty() || (!wavPath && !printSamples)) return usage();

  EngineClient client;
  if (int rc = connectEngine(kVerb, client, voice.value_or("")); rc != 0) return rc;

  if (voice) {
    if (auto status = client.tools->SelectVoice(*voice); !status.ok())
      return fail(kVerb, "SelectVoice", status);
  }
  if (pitch) {
    if (auto status = client.app->SetPitch(*pitch); !status.ok())
      return fail(kVerb, "SetPitch", status);
  }
  if (tempo) {
    if (auto status = client.app->SetTempo(*tempo); !status.ok())
      return fail(kVerb, "SetTempo", status);
  }
  if (volume) {
    if (auto status = client.app->SetVolume(*volume); !status.ok())
      return fail(kVerb, "SetVolume", status);
  }

  std::vector<std::int16_t> all;
  std::vector<std::int16_t> word;
  for (const std::string& u : units) {
    word.clear();
    if (auto status = client.tools->RenderUnitString(platform::text::fromUtf8(u), word);
        !status.ok())
      return fail(kVerb, "RenderUnitString", status);
    if (printSamples) {
      std::string line;
      for (std::size_t k = 0; k < word.size(); ++k) {
        if (k) line += ' ';
        line += std::to_string(word[k]);
      }
      line += '\n';
      std::fputs(line.c_str(), stdout);
    }
    // The spare last element is never played.
    if (!word.empty()) all.insert(all.end(), word.begin(), word.end() - 1);
  }
  std::fflush(stdout);

  if (wavPath && !platform::waveout::writeWaveFile(*wavPath, all)) {
    std::fprintf(stderr, "mluvix render: cannot write %s\n", wavPath->c_str());
    return 1;
  }
  return 0;
}

}  // namespace mluvix::tool
