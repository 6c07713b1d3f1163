// SPDX-License-Identifier: GPL-3.0-or-later
// The sd_mluvix program as speech-dispatcher runs it: a child process with the path of its
// configuration as its argument, commands on its standard input, replies and events on its
// standard output.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Program {
 public:
  Program() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      const std::string program = MLUVIX_BINARY_DIR "/bin/sd_mluvix";
      const std::string config = MLUVIX_BINARY_DIR "/share/speech-dispatcher/modules/mluvix.conf";
      execl(program.c_str(), program.c_str(), config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~Program() {
    closeInput();
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0 && exitStatus(5s) == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(toChild_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  // Reads until a line equal to `line` has arrived (or the time is up); returns whether it did.
  bool readUntil(const std::string& line, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (hasLine(line)) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) return false;
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[65536];
      const ssize_t n = read(fromChild_, buf, sizeof buf);
      if (n <= 0) return hasLine(line);
      output_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // The exit status once the child has ended within the limit, or -1.
  int exitStatus(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  const std::string& output() const { return output_; }

 private:
  bool hasLine(const std::string& line) const {
    return output_.starts_with(line + "\n") ||
           output_.find("\n" + line + "\n") != std::string::npos;
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string output_;
};

TEST(ModuleProgram, SpeaksTheProtocolOnItsStandardStreams) {
  Program p;
  p.send("INIT\n");
  ASSERT_TRUE(p.readUntil("299 OK LOADED SUCCESSFULLY")) << p.output();
  p.send("AUDIO\naudio_output_method=server\n.\n");
  ASSERT_TRUE(p.readUntil("203 OK AUDIO INITIALIZED")) << p.output();
  p.send("SPEAK\n<speak>Ahoj<mark name=\"m\"/> světe.</speak>\n.\n");
  ASSERT_TRUE(p.readUntil("702 END")) << p.output();
  const std::string& out = p.output();
  const auto speaking = out.find("200 OK SPEAKING\n");
  const auto begin = out.find("701 BEGIN\n");
  const auto mark = out.find("700-m\n700 INDEX MARK\n");
  const auto end = out.find("702 END\n");
  ASSERT_NE(speaking, std::string::npos);
  EXPECT_LT(speaking, begin);
  EXPECT_LT(begin, out.find("705-AUDIO"));
  EXPECT_LT(begin, mark);
  EXPECT_LT(mark, end);
  EXPECT_NE(out.find("705 AUDIO\n", mark), std::string::npos);  // sound after the mark too

  // QUIT in the middle of a long message: the module answers and ends at once.
  std::string longText;
  for (int i = 0; i < 20; ++i) longText += "Toto je dlouhá věta. ";
  p.send("SPEAK\n" + longText + "\n.\n");
  ASSERT_TRUE(p.readUntil("701 BEGIN")) << p.output();
  p.send("QUIT\n");
  ASSERT_TRUE(p.readUntil("210 OK QUIT", 5s)) << p.output();
  EXPECT_EQ(p.exitStatus(5s), 0);
}

TEST(ModuleProgram, EndsWhenTheServerGoesAway) {
  Program p;
  p.send("INIT\nSPEAK\nDobrý den, jak se máte?\n.\n");
  ASSERT_TRUE(p.readUntil("200 OK SPEAKING")) << p.output();
  p.closeInput();
  EXPECT_EQ(p.exitStatus(5s), 0);
}

}  // namespace
