// yuvtrim copies standard input to standard output without the first 6
// bytes, to the end of the input, whatever size the reads come in.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

constexpr std::size_t kBlock = 65520;

// Deterministic bytes that differ from block to block, so a lost or repeated
// block shows in the comparison.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

struct SizeCase {
  const char* name;
  std::size_t size;
  friend std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.name << " (" << c.size << " bytes)"; }
};

class YuvtrimSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(YuvtrimSizes, DropsExactlyTheFirstSixBytes) {
  const std::string input = Pattern(GetParam().size);
  const auto result = mirvane::test::RunProgram(YUVTRIM_PROGRAM, {}, input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string expected = input.size() > 6 ? input.substr(6) : "";
  ASSERT_EQ(result.out.size(), expected.size());
  EXPECT_TRUE(result.out == expected) << "the bytes differ";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, YuvtrimSizes,
    ::testing::Values(SizeCase{"empty", 0}, SizeCase{"shorter_than_header", 4}, SizeCase{"header_only", 6},
                      SizeCase{"one_byte_of_data", 7}, SizeCase{"one_full_block", 6 + kBlock},
                      SizeCase{"block_plus_one", 6 + kBlock + 1}, SizeCase{"block_plus_k", 6 + kBlock + 1000},
                      SizeCase{"almost_two_blocks", 6 + 2 * kBlock - 1},
                      SizeCase{"pal_frame", 6 + 720 * 576 * 3 / 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Yuvtrim, IgnoresArguments) {
  const std::string input = Pattern(100);
  const auto result = mirvane::test::RunProgram(YUVTRIM_PROGRAM, {"--help", "-x", "file"}, input);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out == input.substr(6));
}

// A running yuvtrim with its standard input on a pipe this test writes.
class PipedYuvtrim {
 public:
  // `out_fd` becomes the program's standard output.
  explicit PipedYuvtrim(int out_fd) {
    // A yuvtrim that ends early must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char* argv[] = {const_cast<char*>(YUVTRIM_PROGRAM), nullptr};
    char* envp[] = {nullptr};
    const int rc = ::posix_spawn(&pid_, YUVTRIM_PROGRAM, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    writer_ = fds[1];
    if (rc != 0) throw std::runtime_error("cannot start " YUVTRIM_PROGRAM);
  }
  ~PipedYuvtrim() {
    if (writer_ >= 0) ::close(writer_);
    if (pid_ > 0) Wait();
  }

  // Writes `piece` whole; false when the pipe is broken.
  bool Write(const std::string& piece) {
    std::size_t done = 0;
    while (done < piece.size()) {
      const ssize_t n = ::write(writer_, piece.data() + done, piece.size() - done);
      if (n < 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Closes the input and returns the exit status (-1: ended by a signal).
  int Finish() {
    ::close(writer_);
    writer_ = -1;
    return Wait();
  }

 private:
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid_ = 0;
  int writer_ = -1;
};

// The header and the data come in small pieces with pauses between them, so
// yuvtrim meets many short reads, the header itself split over three.
TEST(Yuvtrim, SlowWriterLosesNothing) {
  mirvane::test::TempDir dir;
  const std::string out_path = dir.File("out");
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(out, 0);
  const std::string input = Pattern(6 + 3 * kBlock + 777);
  const std::vector<std::size_t> pieces = {2, 3, 1, 1, 50, kBlock, 9, kBlock - 100, 4096, 1};
  {
    PipedYuvtrim yuvtrim(out);
    ::close(out);
    std::size_t at = 0;
    for (std::size_t i = 0; at < input.size(); ++i) {  // a repeating pattern of piece sizes
      const std::size_t size = std::min(pieces[i % pieces.size()], input.size() - at);
      if (!yuvtrim.Write(input.substr(at, size))) break;  // yuvtrim stopped reading
      at += size;
      // Lets yuvtrim take this piece on its own before the next arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(yuvtrim.Finish(), 0);
  }
  const auto written = dir.Read("out");
  ASSERT_EQ(written.size(), input.size() - 6);
  EXPECT_TRUE(std::string(written.begin(), written.end()) == input.substr(6));
}

// A reader that goes away must not change the exit status.
TEST(Yuvtrim, ReaderGoneStillEndsWithZero) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  PipedYuvtrim yuvtrim(out[1]);
  ::close(out[1]);
  ::close(out[0]);
  // The first block fails to write; whatever follows may find the pipe closed.
  yuvtrim.Write(Pattern(6 + kBlock));
  EXPECT_EQ(yuvtrim.Finish(), 0);
}

}  // namespace
