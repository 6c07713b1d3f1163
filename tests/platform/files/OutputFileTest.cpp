// SPDX-License-Identifier: GPL-3.0-or-later
// Output files: what each kind of existing path becomes after a write, and that a failed or
// unfinished write leaves the old contents.
#include "platform/files/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::files::OutputFile;
using platform::files::writeWholeFile;

// Reads until the end of the file. On a pipe that means waiting until the writer has closed its
// end. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = mluvix::testing::makeScratchFolder("output-file"); }
  void TearDown() override { mluvix::testing::removeScratchFolder(dir_); }
  // Names in the folder other than those given: a temporary file left behind shows here.
  std::size_t entries() const {
    // Counts the names in the folder by walking from its first entry to the end iterator, which is
    // what the empty braces stand for.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(OutputFileTest, AbsentPathIsCreatedWithoutLeavingATemporaryFile) {
  std::string error;
  ASSERT_TRUE(writeWholeFile((dir_ / "a.wav").string(), "RIFF", &error)) << error;
  EXPECT_EQ(readAll(dir_ / "a.wav"), "RIFF");
  // The one entry is the new file itself.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, RegularFileIsReplacedByRenameKeepingItsPermissions) {
  const fs::path p = dir_ / "old.wav";
  std::ofstream(p) << "old contents";
  ::chmod(p.c_str(), 0640);
  struct stat before {};
  ::stat(p.c_str(), &before);
  ASSERT_TRUE(writeWholeFile(p.string(), "new"));
  struct stat after {};
  ::stat(p.c_str(), &after);
  EXPECT_EQ(readAll(p), "new");
  // The old file still exists while its replacement is being written, so the two cannot share an
  // inode number. An equal number would mean that the old file was overwritten.
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place instead of renamed over";
  // The mask drops the file type and keeps the permission bits, which the new file must have taken
  // over from the one it replaced.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, UnfinishedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path p = dir_ / "kept.wav";
  std::ofstream(p) << "old contents";
  {
    OutputFile f = OutputFile::create(p.string());
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.inPlace());
    ASSERT_TRUE(f.append("half of the new"));
    // The appended half is not visible under the final name. Only commit puts it there, so leaving
    // the scope without it must discard the new bytes and their temporary file.
    EXPECT_EQ(readAll(p), "old contents") << "a reader saw the file before it was complete";
  }  // never committed
  EXPECT_EQ(readAll(p), "old contents");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, FolderIsRefusedAndKept) {
  const fs::path folder = dir_ / "out.wav";
  fs::create_directory(folder);
  std::string error;
  EXPECT_FALSE(writeWholeFile(folder.string(), "RIFF", &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  // The same refusal can be had without writing, so a caller can check a path before it does the
  // work. An empty answer means there is no objection, also for a path that does not exist yet.
  EXPECT_EQ(platform::files::refusal(folder.string()), error);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(platform::files::refusal((dir_ / "absent.wav").string()).empty());
}

TEST_F(OutputFileTest, FifoIsWrittenIntoAndStaysAFifo) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader needs its own thread: opening a pipe waits for the other end, so a single thread
  // would block on itself.
  auto reader = std::async(std::launch::async, [&] { return readAll(fifo); });
  {
    // The inner scope ends the writer's life before the result is fetched. Until the last writer
    // closes the pipe the reader sees no end of file, and reader.get() would wait for ever.
    OutputFile f = OutputFile::create(fifo.string());
    ASSERT_TRUE(f.open()) << f.error();
    EXPECT_TRUE(f.inPlace());
    EXPECT_FALSE(f.seekable());
    // A pipe has no positions, so a write at an offset has to fail without harming the append that
    // follows.
    EXPECT_FALSE(f.writeAt("x", 10));
    ASSERT_TRUE(f.append("through the pipe"));
    ASSERT_TRUE(f.commit());
  }
  EXPECT_EQ(reader.get(), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(OutputFileTest, NullDeviceIsWrittenIntoAsItIs) {
  OutputFile f = OutputFile::create("/dev/null");
  ASSERT_TRUE(f.open()) << f.error();
  EXPECT_TRUE(f.inPlace());
  EXPECT_TRUE(f.append("discarded"));
  EXPECT_TRUE(f.commit());
  // Renaming a temporary file over the path would have turned the device into a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(OutputFileTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  const fs::path target = dir_ / "target.wav";
  const fs::path link = dir_ / "link.wav";
  std::ofstream(target) << "old";
  // The target is given relative to the folder of the link, not to the current folder, so the
  // writer must resolve it from there.
  fs::create_symlink("target.wav", link);
  ASSERT_TRUE(writeWholeFile(link.string(), "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readAll(target), "new");
  // The link and its target, with no temporary file. Had the link itself been replaced, the target
  // would still read "old".
  EXPECT_EQ(entries(), 2u);
}

TEST_F(OutputFileTest, ExtendAddsToTheFileInPlace) {
  const fs::path p = dir_ / "session.wav";
  ASSERT_TRUE(writeWholeFile(p.string(), "first "));
  OutputFile f = OutputFile::extend(p.string());
  ASSERT_TRUE(f.open());
  // The size counts the trailing space of "first ", so writing at offset 6 continues right behind
  // it.
  EXPECT_EQ(f.initialSize(), 6);
  ASSERT_TRUE(f.writeAt("second", f.initialSize()));
  ASSERT_TRUE(f.commit());
  EXPECT_EQ(readAll(p), "first second");
}

// A folder the user may not write: a new file cannot be made there (a clear error), a file they
// may write is written in place.
TEST_F(OutputFileTest, UnwritableFolderRefusesNewFilesAndWritesExistingOnesInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const fs::path existing = dir_ / "old.wav";
  std::ofstream(existing) << "old";
  // Without write permission on the folder no name can be added or renamed in it, which rules out
  // a temporary file. The existing file is itself writable, so writing in place is the one way
  // left.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(writeWholeFile((dir_ / "a.wav").string(), "x", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_TRUE(writeWholeFile(existing.string(), "new", &error)) << error;
  EXPECT_EQ(readAll(existing), "new");
}

}  // namespace
