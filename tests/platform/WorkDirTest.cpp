// The private work directory: made under $TMP, gone with its object, and the
// directories of runs that were killed outright removed by the next run.

#include "platform/WorkDir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace mirvane {
namespace {

namespace fs = std::filesystem;

// Points $TMP at `dir` for the test's lifetime.
class TmpAt {
 public:
  explicit TmpAt(const std::string& dir) {
    if (const char* old = std::getenv("TMP")) old_ = old;
    ::setenv("TMP", dir.c_str(), 1);
  }
  ~TmpAt() {
    if (old_.empty()) ::unsetenv("TMP");
    else ::setenv("TMP", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// The work directory a child process makes before it is killed with SIGKILL.
std::string KilledRunsWorkDir(const std::string& tmp) {
  int report[2];
  if (::pipe(report) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    WorkDir dir;
    const std::string path = dir.path() + "\n";
    if (::write(report[1], path.data(), path.size()) < 0) _exit(1);
    ::pause();
    _exit(0);
  }
  ::close(report[1]);
  std::string path;
  char c = 0;
  while (::read(report[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(report[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(path.rfind(tmp, 0), 0u) << path;
  return path;
}

TEST(WorkDir, MadeUnderTmpAndGoneWithItsObject) {
  test::TempDir tmp;
  TmpAt at(tmp.path());
  std::string path;
  {
    WorkDir dir;
    path = dir.path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(tmp.path()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(WorkDir, TheNextRunRemovesTheDirectoriesOfKilledRunsOnly) {
  test::TempDir tmp;
  TmpAt at(tmp.path());
  const std::string killed = KilledRunsWorkDir(tmp.path());
  ASSERT_TRUE(fs::is_directory(killed));
  tmp.Write(fs::path(killed).filename().string() + "/$tmp.bin", {1, 2, 3});  // a work file it left
  WorkDir living;                                  // a run that is still going
  fs::create_directory(tmp.File("mirvane-nolock"));  // being made, or not ours: no lock file
  fs::create_directory(tmp.File("other-123456"));
  tmp.Write("other-123456/$lock", {});
  fs::create_symlink(killed, tmp.File("mirvane-linked"));

  WorkDir next;
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::is_directory(living.path())) << "its lock is held";
  EXPECT_TRUE(fs::exists(fs::path(living.path()) / work_file::kLock));
  EXPECT_TRUE(fs::is_directory(tmp.File("mirvane-nolock")));
  EXPECT_TRUE(fs::is_directory(tmp.File("other-123456")));
  EXPECT_TRUE(fs::is_symlink(tmp.File("mirvane-linked")));
  EXPECT_EQ(RemoveAbandonedWorkDirs(tmp.path()), 0) << "nothing else is abandoned";
}

}  // namespace
}  // namespace mirvane
