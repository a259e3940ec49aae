// Where the external programs are looked for: beside the executable in a
// build tree, <prefix>/libexec/mirvane for an executable in <prefix>/bin.

#include "platform/ToolsDir.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace mirvane {
namespace {

namespace fs = std::filesystem;

TEST(ToolsDir, InstalledLayoutBuildTreeAndLookalikes) {
  test::TempDir root;
  for (const char* dir : {"usr/bin", "usr/libexec/mirvane", "lonely/bin", "build", "libexec/mirvane",
                          "odd/bin", "odd/libexec/mirvane-not", "file/bin", "file/libexec"}) {
    fs::create_directories(root.File(dir));
  }
  root.Write("file/libexec/mirvane", {1});  // a file of that name is no tools directory
  struct Case {
    std::string executable;
    std::string expected;
  } cases[] = {
      {"usr/bin/mirvane-cli", "usr/libexec/mirvane"},
      {"usr/bin/../bin/./mirvane", "usr/libexec/mirvane"},  // normalised
      {"lonely/bin/mirvane", "lonely/bin"},                   // installed without helpers
      {"build/mirvane-cli", "build"},                         // a build tree
      {"odd/bin/mirvane", "odd/bin"},
      {"file/bin/mirvane", "file/bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToolsDirForExecutable(root.File(c.executable), "bin", "../libexec/mirvane"), root.File(c.expected))
        << c.executable;
  }
  // Another install layout names its own directories.
  fs::create_directories(root.File("opt/sbin"));
  fs::create_directories(root.File("opt/lib/mirvane"));
  EXPECT_EQ(ToolsDirForExecutable(root.File("opt/sbin/m"), "sbin", "../lib/mirvane"), root.File("opt/lib/mirvane"));
  EXPECT_EQ(ToolsDirForExecutable(root.File("opt/sbin/m"), "bin", "../lib/mirvane"), root.File("opt/sbin"));
}

TEST(ToolsDir, TheRunningProgramIsFoundByItsOwnPathNotTheCurrentDirectory) {
  test::TempDir elsewhere;
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere.path());
  const std::string exe = RunningExecutable();
  const std::string dir = DefaultToolsDir();
  fs::current_path(before);
  EXPECT_EQ(fs::path(exe), fs::canonical("/proc/self/exe"));
  // The test program lies in build/tests, no bin directory of an install.
  EXPECT_EQ(fs::path(dir), fs::path(exe).parent_path());
  EXPECT_NE(fs::path(dir), fs::path(elsewhere.path()));
}

}  // namespace
}  // namespace mirvane
