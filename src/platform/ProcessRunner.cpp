#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/Cancellation.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "platform/OutputTail.h"
#include "platform/Paths.h"

extern char** environ;

namespace mirvane {
namespace {

// How long the listener waits at most between two idle moments
// while programs run.
constexpr int kEventIntervalMs = 50;

// How long an ended program gets to go after SIGTERM before SIGKILL.
constexpr auto kGrace = std::chrono::milliseconds(500);

// Every descriptor handed to a child is close-on-exec and lies above the
// standard three, so placing one of them on 0, 1 or 2 in the child never
// overwrites another that is still to be placed.
UniqueFd AboveStandard(int fd) {
  if (fd < 0 || fd > 2) return UniqueFd(fd);
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return UniqueFd(moved);
}

UniqueFd OpenForChild(const std::string& path, int flags, const char* what) {
  // 0666 before the umask: what a shell redirection creates.
  UniqueFd fd = AboveStandard(::open(path.c_str(), flags | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw SystemIoError(path, std::nullopt, what, errno);
  return fd;
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe MakePipe(const std::string& between) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw SystemIoError(between, std::nullopt, "cannot create a pipe", errno);
  Pipe pipe{AboveStandard(fds[0]), AboveStandard(fds[1])};
  if (pipe.read.get() < 0 || pipe.write.get() < 0)
    throw SystemIoError(between, std::nullopt, "cannot create a pipe", errno);
  return pipe;
}

// Starts one program with the given standard descriptors and nothing else
// open, as the leader of a new process group; its signal mask is cleared and
// every signal has its default action, so that a write into a closed pipe
// ends it as it would in a shell.
// Returns 0 or the error number; glibc reports a failed exec here too.
int Spawn(const std::string& path, const std::vector<std::string>& args, int in, int out, int err,
          pid_t& pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

// A descriptor that becomes readable when the process ends; -1 when the
// kernel offers none. (Called directly: glibc's header lacks C linkage.)
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

struct Running {
  size_t stage;
  pid_t pid;
  UniqueFd pidfd;  // without one the child is polled
};

// The read end of a stage's standard-error pipe, non-blocking, and what has
// come through it.
struct ErrorReader {
  size_t stage;
  UniqueFd fd;
  OutputTail tail;
};

// Reads what the pipe holds now, without waiting, and at most a few buffers,
// so a program that writes without pause cannot keep the listener from its
// idle moments. Closes the pipe at end-of-file or on an error, so a closed
// pipe never makes the poll spin. True when it stopped at that bound, with
// more perhaps waiting.
bool Drain(ErrorReader& reader) {
  char buffer[4096];
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t got = ::read(reader.fd.get(), buffer, sizeof buffer);
    if (got > 0) {
      reader.tail.Append(std::string_view(buffer, static_cast<size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    reader.fd.Reset();
    return false;
  }
  return true;
}

// Collects the child if it has ended; true when it has (or is gone).
bool Reap(const Running& child, StageResult& result) {
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child.pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  if (got < 0) return true;  // reaped elsewhere: its status is unknown
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  return true;
}

// Collects every child that has ended and drops it from `running`.
void ReapEnded(std::vector<Running>& running, std::vector<StageResult>& results) {
  for (size_t k = running.size(); k-- > 0;) {
    if (Reap(running[k], results[running[k].stage])) running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

// Ends the children still running: SIGTERM to each one's process group,
// SIGKILL to those still there after the grace. Returns once all are reaped.
void EndAll(std::vector<Running>& running, std::vector<StageResult>& results) {
  for (const Running& child : running) ::kill(-child.pid, SIGTERM);
  const auto kill_at = std::chrono::steady_clock::now() + kGrace;
  bool killed = false;
  while (!running.empty()) {
    ReapEnded(running, results);
    if (running.empty()) break;
    if (!killed && std::chrono::steady_clock::now() >= kill_at) {
      for (const Running& child : running) ::kill(-child.pid, SIGKILL);
      killed = true;
    }
    ::usleep(10 * 1000);
  }
}

// Waits for every child, with an idle moment for the listener at least every
// kEventIntervalMs. A child's pidfd wakes the wait the moment it ends, and
// its standard-error pipe whenever it writes there, so a program that writes
// much to standard error never blocks on a full pipe. Once every child has
// ended, what their pipes still hold is read without waiting: a descendant
// that keeps a pipe open does not hold the run up. True when the listener
// asked to cancel and the children were ended for it.
bool WaitForAll(std::vector<Running> running, std::vector<ErrorReader>& readers, std::vector<StageResult>& results,
                Listener& listener, const std::vector<Stage>& pipeline, int time_limit_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      time_limit_seconds > 0 ? Clock::now() + std::chrono::seconds(time_limit_seconds) : Clock::time_point::max();
  bool cancelled = false;
  // A program that keeps writing to standard error wakes the poll again and
  // again: the idle moments are counted by the clock, not by quiet polls, so
  // that the window answers (a close, a Cancel) whatever the programs do.
  Clock::time_point next_idle = Clock::now() + std::chrono::milliseconds(kEventIntervalMs);
  while (!running.empty()) {
    std::vector<pollfd> fds;
    for (const Running& child : running) fds.push_back({child.pidfd.get(), POLLIN, 0});
    for (const ErrorReader& reader : readers) fds.push_back({reader.fd.get(), POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), kEventIntervalMs);
    if (ready < 0 && errno != EINTR) ::usleep(kEventIntervalMs * 1000);  // never spin on a failing poll
    for (size_t k = 0; k < readers.size(); ++k)
      if (readers[k].fd.get() >= 0 && fds[running.size() + k].revents != 0) Drain(readers[k]);
    ReapEnded(running, results);
    if (running.empty()) break;
    if (ready == 0 || Clock::now() >= next_idle) {
      listener.Idle();
      next_idle = Clock::now() + std::chrono::milliseconds(kEventIntervalMs);
    }
    if (listener.CancelRequested()) {
      cancelled = true;
      EndAll(running, results);
    } else if (Clock::now() >= deadline) {
      for (const Running& child : running) {
        results[child.stage].timed_out = true;
        listener.Log(pipeline[child.stage].program + " did not finish within " + std::to_string(time_limit_seconds) +
                     " s: it was ended");
      }
      EndAll(running, results);
    }
  }
  for (ErrorReader& reader : readers) {
    // What the ended programs left is finite; a bound still guards against a
    // descendant that goes on writing.
    for (int rounds = 0; rounds < 64 && reader.fd.get() >= 0 && Drain(reader); ++rounds) {
    }
    reader.fd.Reset();
    results[reader.stage].error_lines = reader.tail.Lines();
  }
  return cancelled;
}

}  // namespace

std::string SearchedDirectoryLine(const std::string& tools_dir) {
  return "External programs are looked for in " + (tools_dir.empty() ? std::string(".") : tools_dir) +
         " (--tools DIR names another directory)";
}

std::vector<StageResult> ProcessRunner::Run(const std::vector<Stage>& pipeline, const Redirection& redirection,
                                           Listener& listener) {
  const size_t n = pipeline.size();
  std::vector<StageResult> results(n);
  if (n == 0) return results;
  ThrowIfCancelled(listener);

  // Everything that can fail before a program starts is opened first, so
  // that a failure never leaves a half-started pipeline behind.
  UniqueFd null = OpenForChild("/dev/null", O_RDWR, "cannot open");
  UniqueFd first_in = redirection.stdin_file.empty() ? UniqueFd()
                                                     : OpenForChild(redirection.stdin_file, O_RDONLY, "cannot open");
  UniqueFd last_out = redirection.stdout_file.empty()
                          ? UniqueFd()
                          : OpenForChild(redirection.stdout_file, O_WRONLY | O_CREAT | O_TRUNC, "cannot create");
  std::vector<Pipe> pipes;
  for (size_t i = 0; i + 1 < n; ++i) pipes.push_back(MakePipe(pipeline[i].program + " | " + pipeline[i + 1].program));

  std::vector<Pipe> errors;
  for (size_t i = 0; i < n; ++i) {
    errors.push_back(MakePipe(pipeline[i].program + " standard error"));
    if (::fcntl(errors.back().read.get(), F_SETFL, O_NONBLOCK) != 0)
      throw SystemIoError(pipeline[i].program + " standard error", std::nullopt, "cannot set up a pipe", errno);
  }

  std::vector<Running> running;
  std::vector<ErrorReader> readers;
  for (size_t i = 0; i < n; ++i) {
    UniqueFd& in = i == 0 ? first_in : pipes[i - 1].read;
    UniqueFd& out = i + 1 == n ? last_out : pipes[i].write;
    const std::string path = JoinPath(tools_dir_, pipeline[i].program);
    pid_t pid = 0;
    const int rc = Spawn(path, pipeline[i].args, in.get() >= 0 ? in.get() : null.get(),
                         out.get() >= 0 ? out.get() : null.get(), errors[i].write.get(), pid);
    // The parent keeps no end of a pipe it has handed over: a reader then
    // sees end-of-file when its writer ends, and a writer whose reader could
    // not be started gets a broken pipe instead of blocking forever.
    in.Reset();
    out.Reset();
    errors[i].write.Reset();
    if (rc != 0) {
      listener.Log("Cannot start " + path + ": " + std::strerror(rc));
      listener.Log(SearchedDirectoryLine(tools_dir_));
      continue;
    }
    results[i].started = true;
    running.push_back({i, pid, UniqueFd(PidFd(pid))});
    readers.push_back({i, std::move(errors[i].read), {}});
  }
  null.Reset();
  if (WaitForAll(std::move(running), readers, results, listener, pipeline, time_limit_seconds_)) throw Cancelled();
  return results;
}

}  // namespace mirvane
