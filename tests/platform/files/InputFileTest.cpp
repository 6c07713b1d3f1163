// SPDX-License-Identifier: GPL-3.0-or-later
// Input files: what each kind of path gives a reader, and that nothing blocks or grows
// without bound.
#include "platform/files/InputFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::files::InputProblem;
using platform::files::readInputFile;

// Each test gets a scratch folder from the shared helper and gives it back afterwards, so pipes,
// sockets and links can be made freely.
class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = mluvix::testing::makeScratchFolder("input-file"); }
  void TearDown() override { mluvix::testing::removeScratchFolder(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(InputFileTest, ReadsARegularFileWholeUpToItsLimit) {
  // The explicit length keeps the zero byte from ending the string. It is 17 because á takes two
  // bytes and the literal's closing zero is counted too. The file is exactly as long as the limit
  // and must still be read whole.
  const std::string path = write("list.txt", std::string("otázka;slovo\n\0x", 17));
  const auto f = readInputFile(path, 17);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.bytes, std::string("otázka;slovo\n\0x", 17));
  // An empty file fits even a limit of 0: only a file larger than the limit is refused.
  EXPECT_TRUE(readInputFile(write("empty", ""), 0).ok());
}

TEST_F(InputFileTest, RefusesWhatIsNotARegularFileAtOnce) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = (dir_ / "sock").string();
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  // Binding is what creates the socket's name in the folder.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The link names itself, so following it never ends. The system reports that as an error of its
  // own, which is why the table expects Unreadable and not Missing.
  fs::create_symlink("loop", dir_ / "loop");

  struct Case {
    std::string path;
    InputProblem problem;
  } cases[] = {
      {fifo, InputProblem::NotRegular},           // no writer: must not wait for one
      {"/dev/zero", InputProblem::NotRegular},    // endless
      {dir_.string(), InputProblem::NotRegular},  // a folder
      {socketPath, InputProblem::Unreadable},     // sockets cannot be opened at all
      {(dir_ / "absent").string(), InputProblem::Missing},
      {(dir_ / "loop").string(), InputProblem::Unreadable},
  };
  // The limit of 1 MiB plays no part in these results: each path is refused for what it is, not
  // for its size.
  for (const auto& c : cases)
    EXPECT_EQ(readInputFile(c.path, 1 << 20).problem, c.problem) << c.path;
  ::close(s);
}

TEST_F(InputFileTest, RefusesAFileLargerThanTheLimitAndSaysSoInBothLanguages) {
  // One byte over the limit is enough to be refused. The messages then name the limit, 4096 bytes
  // as 4 KB, not the size of the file.
  const std::string path = write("big.csv", std::string(4097, 'x'));
  const auto f = readInputFile(path, 4096);
  EXPECT_EQ(f.problem, InputProblem::TooLarge);
  // No partial contents are handed out with the refusal.
  EXPECT_TRUE(f.bytes.empty());
  EXPECT_EQ(platform::files::describeInEnglish(path, f, 4096), path + " is larger than 4 KB");
  EXPECT_EQ(platform::files::describeInCzech(path, f, 4096), path + " je větší než 4 KB");
  // The sentence uses the path passed to it, not the one that was read, so a caller may show a
  // different name from the one it opened.
  EXPECT_EQ(platform::files::describeInCzech("/a", readInputFile("/dev/null", 10), 10),
            "/a není obyčejný soubor");
  // The system's reason in Czech too, never an English fragment inside a Czech sentence.
  fs::create_symlink("loop", dir_ / "loop");
  EXPECT_EQ(platform::files::describeInCzech("/b", readInputFile((dir_ / "loop").string(), 10), 10),
            "/b nelze přečíst: symbolické odkazy tvoří smyčku");
}

}  // namespace
