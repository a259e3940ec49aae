// The disk's file layer where a replacement depends on it: only regular
// files are read, the lock keeps a second holder out, a new file never
// replaces an existing one, a rewritten file keeps its attributes, and the
// content hash tells changed bytes apart.

#include "platform/DiskFiles.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ContentHash.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "platform/MappedFile.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::HasSubstr;
using test::TempDir;

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(k * 7);
  return bytes;
}

TEST(ContentHashTest, IsXxh64WithSeedZero) {
  // Reference values of XXH64 (seed 0): the short path, the 4- and 1-byte
  // tails, and the four-lane loop with each kind of tail.
  const std::string abc = "abc";
  std::vector<uint8_t> counting(37);
  for (size_t k = 0; k < counting.size(); ++k) counting[k] = static_cast<uint8_t>(k);
  EXPECT_EQ(ContentHash({}), 0xEF46DB3751D8E999ULL);
  EXPECT_EQ(ContentHash({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}), 0x44BC2CF5AD770999ULL);
  EXPECT_EQ(ContentHash(counting), 0xD93FA2DFEE5C24C9ULL);
  EXPECT_EQ(ContentHash(Pattern(1000)), 0x25275608A9CFC168ULL);
}

TEST(ContentHashTest, PiecesGiveTheHashOfTheWhole) {
  // Pieces that end inside a 32-byte stripe, on its edge, empty ones, and
  // totals below and above one stripe.
  for (size_t total : {size_t{0}, size_t{3}, size_t{31}, size_t{32}, size_t{37}, size_t{1000}, size_t{4099}}) {
    const std::vector<uint8_t> bytes = Pattern(total);
    for (size_t piece : {size_t{1}, size_t{5}, size_t{31}, size_t{32}, size_t{33}, size_t{1000}}) {
      ContentHasher hasher;
      hasher.Update({});
      for (size_t at = 0; at < total; at += piece)
        hasher.Update(std::span<const uint8_t>(bytes).subspan(at, std::min(piece, total - at)));
      EXPECT_EQ(hasher.Finish(), ContentHash(bytes)) << total << " in pieces of " << piece;
    }
  }
}

TEST(ContentHashTest, OfAFileReadInPiecesIsThatOfItsBytes) {
  TempDir dir;
  for (size_t n : {size_t{0}, size_t{100}, (size_t{1} << 20) + 77}) {
    const std::vector<uint8_t> bytes = Pattern(n);
    const std::string path = dir.Write("f" + std::to_string(n), bytes);
    EXPECT_EQ(DiskFiles().HashOf(path), ContentHash(bytes)) << n;
    EXPECT_EQ(ReadWholeFile(path), bytes) << n;
  }
  EXPECT_THROW(DiskFiles().HashOf(dir.path()), IoError) << "a directory";
  EXPECT_THROW(DiskFiles().HashOf("/dev/zero"), IoError) << "a device never ends";
}

TEST(MappedFileTest, AFileShortenedWhileMappedReadsAsZerosAndSaysSo) {
  // Another program shortens the file in place while it is mapped: reading
  // past the new end must not end the process.
  TempDir dir;
  const std::vector<uint8_t> bytes = Pattern(5 * 4096 + 100);
  const std::string path = dir.Write("fw.bin", bytes);
  std::unique_ptr<MappedFile> mapped = DiskFiles().MapForReading(path);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(mapped->bytes().begin(), mapped->bytes().end()), bytes);
  EXPECT_FALSE(mapped->shortened());
  EXPECT_EQ(DiskFiles().MapForReading(path), nullptr) << "one guarded mapping at a time: read instead";

  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  const std::span<const uint8_t> view = mapped->bytes();
  EXPECT_EQ(view[100], bytes[100]) << "the page still in the file";
  EXPECT_EQ(view[3 * 4096 + 7], 0) << "a vanished page";
  EXPECT_EQ(view[view.size() - 1], 0);
  EXPECT_TRUE(mapped->shortened());
  mapped.reset();

  // A new mapping starts unshortened; an empty file is not mapped.
  mapped = DiskFiles().MapForReading(path);
  ASSERT_NE(mapped, nullptr);
  EXPECT_FALSE(mapped->shortened());
  mapped.reset();
  EXPECT_EQ(DiskFiles().MapForReading(dir.Write("empty.bin", {})), nullptr);
  EXPECT_THROW(DiskFiles().MapForReading(dir.path()), IoError);
}

TEST(ContentHashTest, ChangesWithAnyOneByte) {
  std::vector<uint8_t> bytes = Pattern(4099);
  const uint64_t original = ContentHash(bytes);
  for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{4095}, size_t{4098}}) {
    bytes[at] ^= 0x01;
    EXPECT_NE(ContentHash(bytes), original) << at;
    bytes[at] ^= 0x01;
  }
  EXPECT_EQ(ContentHash(bytes), original);
}

TEST(ReadWholeFileTest, RefusesAnythingButARegularFileWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/dev/zero", "not a regular file"},  // would never end
      {fifo, "not a regular file"},         // would wait for a writer for ever
      {dir.path(), "is a directory"},
  };
  DiskFiles files;
  for (const Case& c : cases) {
    try {
      files.Read(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), c.path);
      EXPECT_THAT(e.reason(), HasSubstr(c.reason)) << c.path;
    }
  }
}

TEST(DiskFilesLockTest, ASecondHolderWaitsThenIsRefusedAndGetsItOnceFreed) {
  TempDir dir;
  const std::string path = dir.Write("fw.bin", Pattern(16));
  DiskFiles first, second(200);
  {
    auto held = first.Lock(path);
    try {
      second.Lock(path);
      ADD_FAILURE() << "two holders at once";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_THAT(e.reason(), HasSubstr("another program is changing this file"));
    }
  }
  EXPECT_NO_THROW(second.Lock(path)) << "released with its holder";
}

TEST(DiskFilesLockTest, ALockOnAFileRenamedOverIsTakenAgainOnTheNewOne) {
  // The holder commits by renaming a new file over the name; a lock must
  // then guard the file the name leads to, not the old one.
  TempDir dir;
  const std::string path = dir.Write("fw.bin", Pattern(16));
  DiskFiles files(200);
  auto old_file = files.Lock(path);
  std::filesystem::rename(dir.Write("new.bin", Pattern(8)), path);
  EXPECT_NO_THROW(files.Lock(path));
}

TEST(DiskFilesTest, RenameNewNeverReplacesAFile) {
  TempDir dir;
  DiskFiles files;
  const std::string target = dir.Write("fw.bin.orig", Pattern(5));
  const std::string temp = dir.Write("temp", Pattern(9));
  EXPECT_THROW(files.RenameNew(temp, target), IoError);
  EXPECT_EQ(dir.Read("fw.bin.orig"), Pattern(5));
  EXPECT_TRUE(std::filesystem::exists(temp));
  files.RenameNew(temp, dir.File("fresh"));
  EXPECT_EQ(dir.Read("fresh"), Pattern(9));
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST(DiskFilesTest, TemporaryFileTakesTheTargetsModeAndExtendedAttributes) {
  TempDir dir;
  DiskFiles files;
  const std::string target = dir.Write("fw.bin", Pattern(5));
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  const std::string value = "from the vendor's site";
  if (::setxattr(target.c_str(), "user.origin", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);

  const std::string temp = files.WriteTemporary(target, Pattern(7));
  struct stat st {};
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  char got[64] = {};
  const ssize_t n = ::getxattr(temp.c_str(), "user.origin", got, sizeof got);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(got, static_cast<size_t>(n)), value);
  EXPECT_EQ(ReadWholeFile(temp), Pattern(7));
}

TEST(DiskFilesTest, StatusTellsFilesApartAndCountsLinks) {
  TempDir dir;
  DiskFiles files;
  const std::string a = dir.Write("a", Pattern(3));
  std::filesystem::create_hard_link(a, dir.File("b"));
  std::filesystem::create_symlink("a", dir.File("c"));
  const auto sa = files.Status(a), sb = files.Status(dir.File("b")), sc = files.Status(dir.File("c"));
  ASSERT_TRUE(sa && sb && sc);
  EXPECT_TRUE(sa->regular);
  EXPECT_EQ(sa->links, 2u);
  EXPECT_TRUE(sa->SameFileAs(*sb));
  EXPECT_TRUE(sa->SameFileAs(*sc)) << "a symbolic link leads to its file";
  EXPECT_EQ(sa->identity.size, 3);
  EXPECT_TRUE(files.Status(dir.path())->directory);
  EXPECT_FALSE(files.Status(dir.File("none")));
}

}  // namespace
}  // namespace mirvane

namespace mirvane {
namespace {

// A process id that no longer runs: a child that has ended and been reaped.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(RemoveLeftoversTest, OnlyTheSideFilesOfEndedRunsOfThisFileGo) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> gone = {".fw.bin.mirvane-" + dead + "-a1B2c3"};
  const std::vector<std::string> kept = {
      ".fw.bin.mirvane-" + alive + "-a1B2c3",     // a run that still works on it
      ".other.bin.mirvane-" + dead + "-a1B2c3",   // another firmware's
      ".fw.bin.mirvane-" + dead + "-a1B2c3x",     // not the name a commit makes
      ".fw.bin.mirvane--a1B2c3",                  // no process
      ".fw.bin.XXXXXX",                           // anybody else's
      "fw.bin",
  };
  for (const std::string& name : gone) dir.Write(name, {1});
  for (const std::string& name : kept) dir.Write(name, {1});
  DiskFiles files;
  files.RemoveLeftovers(dir.File("fw.bin"));
  for (const std::string& name : gone) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
}

TEST(RemoveLeftoversTest, TheSideFilesOfACommitCarryTheRunsName) {
  TempDir dir;
  const std::string target = dir.Write("fw.bin", {1, 2, 3});
  DiskFiles files;
  const std::string temp = files.WriteTemporary(target, {4, 5});
  EXPECT_THAT(temp, ::testing::StartsWith(dir.File(".fw.bin.mirvane-" + std::to_string(::getpid()) + "-")));
  files.RemoveLeftovers(target);
  EXPECT_TRUE(std::filesystem::exists(temp)) << "this run is alive";
  files.Remove(temp);
}

}  // namespace
}  // namespace mirvane
