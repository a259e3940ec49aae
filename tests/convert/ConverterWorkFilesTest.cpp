// The image converter's files through mirvane-cli: a JPEG of the largest
// size Mirvane accepts is converted, and a conversion ended by the time limit
// or by Ctrl-C leaves nothing behind, neither in $TMP nor in $TMPDIR (where
// the image library would put its files by itself). The firmware and the
// source keep their sha256.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/FileIo.h"
#include "support/GreyJpeg.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Every file under `dir`, as paths relative to it.
std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    found.push_back(std::filesystem::relative(entry.path(), dir).string());
  return found;
}

class ConverterWorkFilesTest : public ::testing::Test {
 protected:
  ConverterWorkFilesTest() {
    firmware = files.Write("demo.bin", ReadWholeFile(std::string(MIRVANE_BUILD_DIR) + "/demo/demo.bin"));
    source = files.Write("large.jpg", test::GreyJpeg(16384, 16384));
    env = {{"TMP", tmp.path()}, {"TMPDIR", tmpdir.path()}, {"MAGICK_TEMPORARY_PATH", tmpdir.path()}};
  }

  // The grid row (from 1) of the MPEG-2 picture at 0x00100000.
  int Mpeg2Row() {
    const auto r = test::RunProgram("mirvane-cli", {"analyze", firmware, "--json"}, "", env);
    const nlohmann::json pictures = nlohmann::json::parse(r.out)["pictures"];
    for (size_t k = 0; k < pictures.size(); ++k)
      if (pictures[k]["StreamStart"] == 0x00100000) return static_cast<int>(k) + 1;
    ADD_FAILURE() << "no MPEG-2 picture at 0x00100000";
    return 0;
  }

  std::vector<std::string> Replace(int row, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"replace", firmware, "--picture", std::to_string(row), "--source", source};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  test::TempDir files, tmp, tmpdir;
  std::string firmware, source;
  std::map<std::string, std::string> env;
};

TEST_F(ConverterWorkFilesTest, LargestJpegIsConverted) {
  const std::string source_sum = test::Sha256(source);
  const auto r = test::RunProgram("mirvane-cli", Replace(Mpeg2Row(), {"--no-backup"}), "", env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("JPEG Image opened.\nBegin to convert JPEG image using Dichotomy method.\n"));
  EXPECT_THAT(r.out, HasSubstr("Finished!\n"));
  EXPECT_THAT(r.out, HasSubstr("All operations completed successfully!"));
  EXPECT_EQ(test::Sha256(source), source_sum);
  EXPECT_THAT(FilesUnder(tmp.path()), IsEmpty());
  EXPECT_THAT(FilesUnder(tmpdir.path()), IsEmpty());
}

// The converter holds a folder of its own in the work folder while it runs
// (for the image library's files, a pixel cache among them where a picture
// does not fit in memory); a stop then removes that as well.
TEST_F(ConverterWorkFilesTest, TimeLimitAndCtrlCLeaveNothing) {
  const int row = Mpeg2Row();
  const std::string firmware_sum = test::Sha256(firmware), source_sum = test::Sha256(source);
  const std::vector<std::string> heavy = {"--colors", "256", "--rotate", "90"};

  // The time limit ends the converter, on the picture size that once made
  // the image library write a gigabyte into $TMPDIR and leave it there.
  const std::string large = source;
  source = files.Write("11300.jpg", test::GreyJpeg(11300, 11300));
  const std::string large_source_sum = test::Sha256(source);
  std::vector<std::string> args = Replace(row, heavy);
  args.insert(args.end(), {"--timeout", "1"});
  const auto timed = test::RunProgram("mirvane-cli", args, "", env);
  // About 2 s of converting where this machine has two cores; a much faster
  // one may finish within the limit, and then the firmware holds the picture.
  if (timed.status == 0) {
    EXPECT_THAT(timed.out, HasSubstr("All operations completed successfully!"));
    files.Write("demo.bin", ReadWholeFile(std::string(MIRVANE_BUILD_DIR) + "/demo/demo.bin"));
  } else {
    EXPECT_EQ(timed.status, 1) << timed.out << timed.err;
    EXPECT_THAT(timed.out, HasSubstr("pvw32con"));
    EXPECT_EQ(test::Sha256(firmware), firmware_sum);
  }
  EXPECT_EQ(test::Sha256(source), large_source_sum);
  source = large;
  EXPECT_THAT(FilesUnder(tmp.path()), IsEmpty());
  EXPECT_THAT(FilesUnder(tmpdir.path()), IsEmpty());

  // Ctrl-C while the converter runs.
  std::vector<std::string> argv_text = {std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli"};
  const std::vector<std::string> replace = Replace(row, heavy);
  argv_text.insert(argv_text.end(), replace.begin(), replace.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  bool converter_seen = false;
  int status = 0;
  for (int i = 0; i < 60000 && !converter_seen; ++i) {
    for (const std::string& name : FilesUnder(tmp.path()))
      if (name.find("pvw32con-") != std::string::npos) converter_seen = true;
    if (!converter_seen) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  ASSERT_TRUE(converter_seen) << "the converter's own folder never appeared in the work folder";
  ::kill(pid, SIGINT);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << "status " << status;
  EXPECT_EQ(test::Sha256(firmware), firmware_sum);
  EXPECT_EQ(test::Sha256(source), source_sum);
  EXPECT_THAT(FilesUnder(tmp.path()), IsEmpty());
  EXPECT_THAT(FilesUnder(tmpdir.path()), IsEmpty());
}

}  // namespace
}  // namespace mirvane
