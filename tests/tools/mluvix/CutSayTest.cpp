// SPDX-License-Identifier: GPL-3.0-or-later
// mluvix cut and mluvix say, run as separate processes against the engine and the default
// voice the build made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tests/tools/mluvix/RunTool.h"

namespace {

namespace fs = std::filesystem;
using mluvix::testing::runMluvix;

TEST(CutVerb, PrintsEachWordAsTheQueueCutsIt) {
  const struct {
    const char* args;
    const char* output;
  } cases[] = {
      {"cut 'v Praze je hezky'", "|v|\t0\n|Praze|\t0\n|jehezky|\t0\n"},
      {"cut '12 (13)'", "|12|\t0\n|13|\t0\n"},
      {"cut --later 'a b c'", "|abc|\t0\n"},
      {"cut '  ahoj'", "||\t0\n|ahoj|\t0\n"},
      {"cut 'Kde? Tady. Ano, ne: jo'", "|Kde|\t2\n|Tady|\t1\n|Ano|\t3\n|ne|\t1\n|jo|\t0\n"},
      {"cut '.,?'", "||\t1\n||\t3\n||\t2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = runMluvix(c.args, "", false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, c.output);
  }
}

TEST(CutVerb, RejectsBadArguments) {
  EXPECT_EQ(runMluvix("cut").exitCode, 2);
  EXPECT_EQ(runMluvix("cut --later").exitCode, 2);
  EXPECT_EQ(runMluvix("cut a b").exitCode, 2);
}

class SayVerb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(MLUVIX_BINARY_DIR "/share/mluvix/Male.idx"))
      GTEST_SKIP() << "the build made no default voice";
    folder_ = mluvix::testing::makeScratchFolder("mluvix-say");
  }
  void TearDown() override { mluvix::testing::removeScratchFolder(folder_); }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
  }
  fs::path folder_;
};

TEST_F(SayVerb, WritesTheSpeechIntoAWaveFile) {
  const fs::path wav = folder_ / "demo.wav";
  const auto r = runMluvix("say 'Dobrý den, vítejte ve hře Hádanka.' -w " + wav.string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string bytes = read(wav);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(bytes, 24), 22050u);  // samples per second
  EXPECT_EQ(bytes[22], 1);             // mono
  EXPECT_EQ(bytes[34], 16);            // bits per sample
  const double seconds = double(le32(bytes, 40)) / 44100.0;
  EXPECT_GT(seconds, 1.0);  // six words with two pauses
  EXPECT_LT(seconds, 6.0);
}

TEST_F(SayVerb, TheSameTextGivesTheSameBytesFromEveryInput) {
  const std::string text = "Pes a kočka si hrají na zahradě.";
  const fs::path a = folder_ / "a.wav", b = folder_ / "b.wav", c = folder_ / "c.wav";
  { std::ofstream(folder_ / "text.txt") << text << "\n"; }
  ASSERT_EQ(runMluvix("say '" + text + "' -w " + a.string()).exitCode, 0);
  ASSERT_EQ(runMluvix("say -f " + (folder_ / "text.txt").string() + " -w " + b.string()).exitCode,
            0);
  ASSERT_EQ(
      runMluvix("say --stdin -w " + c.string() + " < " + (folder_ / "text.txt").string()).exitCode,
      0);
  EXPECT_EQ(read(a), read(b));
  EXPECT_EQ(read(a), read(c));
  // A pipe named by -f is read in pieces like a file; a folder has no text to give.
  const fs::path d = folder_ / "d.wav";
  ASSERT_EQ(
      runMluvix("say -f /dev/stdin -w " + d.string() + " < " + (folder_ / "text.txt").string())
          .exitCode,
      0);
  EXPECT_EQ(read(a), read(d));
  const auto folder = runMluvix("say -f " + folder_.string() + " -w " + d.string());
  EXPECT_NE(folder.exitCode, 0);
  EXPECT_NE(folder.output.find("is not a file, a pipe or a terminal"), std::string::npos);
}

TEST_F(SayVerb, SpeaksThroughTheSilentDeviceAndReturnsWhenDone) {
  const auto r = runMluvix("say --tempo 10 'Ahoj.'", "MLUVIX_AUDIO_DEVICE=null");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
}

// The process is stopped while it speaks (once the trace shows the device open), so the device
// plays its buffers out and the next one comes late: the speech goes on to the end, and a last
// line tells of the gap.
TEST_F(SayVerb, WarnsAtTheEndWhenTheDeviceRanOutOfSound) {
  const std::string trace = (folder_ / "trace.txt").string();
  const std::string command =
      "env MLUVIX_AUDIO_DEVICE=null MLUVIX_TRACE=" + trace +
      " " MLUVIX_BINARY_DIR
      "/bin/mluvix say \"Dobrý den, vítejte ve hře Hádanka. Dobrý den, vítejte.\" 2>" +
      (folder_ / "err.txt").string() + " & pid=$!; for i in $(seq 500); do grep -q \"open.null\" " +
      trace +
      " 2>/dev/null && break; sleep 0.02; done; sleep 0.2; kill -STOP $pid; sleep 0.8; "
      "kill -CONT $pid; wait $pid";
  const int status = std::system(("bash -c '" + command + "'").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string errors = read(folder_ / "err.txt");
  EXPECT_NE(errors.find("mluvix say: warning: the sound device ran out of sound"),
            std::string::npos)
      << errors;
}

TEST_F(SayVerb, ReportsAMissingSoundDeviceInOneLine) {
  // An ALSA configuration of its own, whose default device does not exist.
  { std::ofstream(folder_ / ".asoundrc") << "pcm.!default { type hw card 97 }\n"; }
  const auto r =
      runMluvix("say 'Ahoj.'", "HOME=" + folder_.string() + " MLUVIX_AUDIO_DEVICE=default");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("no sound device"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
}

// A voice given with --voice is the only one the engine loads (the trace has one voice line,
// naming it), and the same text through it gives the bytes it gives as the configured voice.
TEST_F(SayVerb, LoadsOnlyTheVoiceItIsGiven) {
  const fs::path trace = folder_ / "trace.txt";
  const fs::path a = folder_ / "a.wav", b = folder_ / "b.wav";
  ASSERT_EQ(
      runMluvix("say --voice Female 'Ahoj.' -w " + a.string(), "MLUVIX_TRACE=" + trace.string())
          .exitCode,
      0);
  const std::string lines = read(trace);
  const auto first = lines.find("\tvoice\t");
  ASSERT_NE(first, std::string::npos) << lines;
  EXPECT_EQ(lines.find("\tvoice\t", first + 1), std::string::npos) << lines;
  EXPECT_NE(lines.find("Female.idx", first), std::string::npos) << lines;
  ASSERT_EQ(
      runMluvix("say --voice " MLUVIX_BINARY_DIR "/share/mluvix/Female 'Ahoj.' -w " + b.string())
          .exitCode,
      0);
  EXPECT_EQ(read(a), read(b));
}

// A damaged voice: say and units warn in one line each with the records counted; say then
// refuses it with the reason (units, which shows the transcription, goes on).
TEST_F(SayVerb, WarnsAboutADamagedVoiceAndSayRefusesIt) {
  const std::string index = read(MLUVIX_BINARY_DIR "/share/mluvix/Male.idx");
  { std::ofstream(folder_ / "cut.idx", std::ios::binary) << index; }
  { std::ofstream(folder_ / "cut.vce", std::ios::binary) << std::string(1000, '\0'); }
  const std::string voice = " --voice " + (folder_ / "cut").string();
  for (const std::string& verb :
       {"say 'Ahoj.' -w " + (folder_ / "x.wav").string(), std::string("units ahoj")}) {
    SCOPED_TRACE(verb);
    const bool say = verb.starts_with("say");
    const auto r = runMluvix(verb.substr(0, verb.find(' ')) + voice + verb.substr(verb.find(' ')));
    EXPECT_EQ(r.exitCode, say ? 1 : 0) << r.output;
    const auto warning = r.output.find(": warning: ");
    ASSERT_NE(warning, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("damaged unit records skipped", warning), std::string::npos);
    EXPECT_EQ(r.output.find(": warning: ", warning + 1), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("unit records are damaged (more than 2 %)") != std::string::npos, say)
        << r.output;
  }
  EXPECT_FALSE(fs::exists(folder_ / "x.wav"));
  EXPECT_EQ(runMluvix("units --voice Male ahoj").output.find("warning"), std::string::npos);
}

// The configured voice is a name: a path out of the voice folders is not looked for, and say
// says where voices are looked for instead of speaking silence.
TEST_F(SayVerb, RefusesAConfiguredVoiceThatIsAPath) {
  fs::create_directories(folder_ / "config" / "mluvix");
  std::ofstream(folder_ / "config" / "mluvix" / "vetra.ini")
      << "[Voice]\nName=../../../../etc/passwd\n";
  const fs::path wav = folder_ / "x.wav";
  const auto r =
      runMluvix("say Ahoj -w " + wav.string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("mluvix say: voice \"../../../../etc/passwd\" not found: a voice is "
                          "named by its name alone, and voices are looked for in " MLUVIX_BINARY_DIR
                          "/share/mluvix and "),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(wav));
}

// A FIFO and the zero device in place of a voice's files: refused at once, each named.
TEST_F(SayVerb, RefusesAVoiceOfAFifoAndADevice) {
  ASSERT_EQ(::mkfifo((folder_ / "v.idx").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "v.vce");
  const auto r = runMluvix("say --voice " + (folder_ / "v").string() + " Ahoj -w " +
                           (folder_ / "x.wav").string());
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find((folder_ / "v.idx").string() + " is not a regular file"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find((folder_ / "v.vce").string() + " is not a regular file"),
            std::string::npos)
      << r.output;
}

// An existing path that is not a regular file is never removed: a fifo (standing in for a
// device such as the null device) is written into and stays a fifo, a folder is refused.
TEST_F(SayVerb, WritesIntoAFifoAndRefusesAFolderKeepingBoth) {
  const std::string text = "'Pes a kočka.'";
  const fs::path file = folder_ / "file.wav", fifo = folder_ / "pipe.wav";
  ASSERT_EQ(runMluvix("say " + text + " -w " + file.string()).exitCode, 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the run without blocking, and read until the writer leaves or 20 s pass, so
  // that a fifo replaced by a file fails the test instead of hanging it.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  auto reader = std::async(std::launch::async, [fd] {
    std::string bytes;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0) {
      char buf[4096];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN)) break;
    }
    ::close(fd);
    return bytes;
  });
  const auto r = runMluvix("say " + text + " -w " + fifo.string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string piped = reader.get();
  EXPECT_TRUE(fs::is_fifo(fifo));
  const std::string whole = read(file);
  ASSERT_GE(piped.size(), 44u);
  EXPECT_EQ(piped.substr(0, 4), "RIFF");
  EXPECT_EQ(piped.substr(44), whole.substr(44)) << "the samples differ from those of a file";

  const fs::path dir = folder_ / "out.wav";
  fs::create_directory(dir);
  const auto refused = runMluvix("say " + text + " -w " + dir.string());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("is a folder"), std::string::npos) << refused.output;
  EXPECT_TRUE(fs::is_directory(dir));
}

// A long text, so that a run is still writing when the test looks.
std::string longText(const fs::path& file) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "Dobrý den, vítejte ve hře Hádanka. Pes a kočka jdou domů. ";
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

// Whatever stops a run of say -w, the old file stays as it was, nothing else is left beside
// it, and a failure says why with a non-zero exit.
TEST_F(SayVerb, AFailedWriteSaysWhyAndLeavesTheOldFile) {
  const std::string old(600 * 1024, 'x');
  const std::string text = longText(folder_ / "long.txt");
  struct Case {
    const char* name;
    fs::path folder;
    std::string prefix;  // shell words before the program
    const char* reason;
  };
  std::vector<Case> cases = {
      {"size limit", folder_ / "plain", "ulimit -f 1000;", "File too large"},
      {"full disk", folder_ / "disk", "", "No space left on device"},
  };
  for (const Case& c : cases) fs::create_directory(c.folder);
  // A 1 MB file system: root may mount one (CI runs as root); elsewhere the case is left out.
  const std::string disk = cases[1].folder.string();
  const bool mounted =
      std::system(("mount -t tmpfs -o size=1m tmpfs " + disk + " 2>/dev/null").c_str()) == 0;
  if (!mounted) {
    std::fprintf(stderr, "[   SKIP   ] full disk: cannot mount a tmpfs here\n");
    cases.pop_back();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = c.folder / "out.wav";
    std::ofstream(out, std::ios::binary) << old;
    const std::string command =
        c.prefix + " env MLUVIX_AUDIO_DEVICE=null " MLUVIX_BINARY_DIR "/bin/mluvix say -f " + text +
        " -w " + out.string() + " 2>&1";
    std::FILE* p = ::popen(("sh -c '" + command + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(output.find(c.reason), std::string::npos) << output;
    EXPECT_EQ(read(out), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(c.folder), fs::directory_iterator()), 1);
  }
  if (mounted) {
    EXPECT_EQ(std::system(("umount " + disk).c_str()), 0);
  }
}

TEST_F(SayVerb, KilledWhileWritingLeavesTheOldFile) {
  const std::string text = longText(folder_ / "long.txt");
  const fs::path out = folder_ / "out.wav";
  for (const int sig : {SIGKILL, SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    std::ofstream(out, std::ios::binary) << "old";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("MLUVIX_AUDIO_DEVICE", "null", 1);
      ::execl(MLUVIX_BINARY_DIR "/bin/mluvix", "mluvix", "say", "-f", text.c_str(), "-w",
              out.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Killed once the new file is being written beside the old one.
    const auto written = [&] {
      for (const auto& e : fs::directory_iterator(folder_))
        if (e.path().filename().string().starts_with(".out.wav.") && fs::file_size(e.path()) > 0)
          return true;
      return false;
    };
    for (int i = 0; i < 2000 && !written(); ++i) ::usleep(1000);
    EXPECT_TRUE(written());
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(read(out), "old");
    if (sig != SIGKILL) {
      // A clean stop: the unfinished file is gone too.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130);
      EXPECT_FALSE(written());
    }
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().filename().string().starts_with(".out.wav.")) fs::remove(e.path());
  }
}

TEST_F(SayVerb, RefusesALoopOfLinksKeepingIt) {
  const fs::path a = folder_ / "a.wav", b = folder_ / "b.wav";
  fs::create_symlink(b, a);
  fs::create_symlink(a, b);
  const auto r = runMluvix("say Ahoj. -w " + a.string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("Too many levels of symbolic links"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_symlink(a));
  EXPECT_TRUE(fs::is_symlink(b));
}

TEST_F(SayVerb, RejectsBadArguments) {
  EXPECT_EQ(runMluvix("say").exitCode, 2);
  EXPECT_EQ(runMluvix("say Ahoj. -w ''").exitCode, 2);
  EXPECT_EQ(runMluvix("say a b").exitCode, 2);
  EXPECT_EQ(runMluvix("say --tempo x a").exitCode, 2);
  EXPECT_EQ(runMluvix("say -f " + (folder_ / "missing.txt").string()).exitCode, 1);
}

}  // namespace
