// yuvtrim: standard input to standard output without the first 6 bytes.
// Arguments are ignored and the exit status is always 0: the pipe that starts
// it judges the result by the file the encoder reads, not by this status.
#include <unistd.h>

#include <csignal>

#include "StreamTrim.h"

int main() {
  // A reader that went away turns into a failed write that ends the copy,
  // not into a signal that ends the program with another status.
  std::signal(SIGPIPE, SIG_IGN);
  yuvtrim::CopyWithoutHead(STDIN_FILENO, STDOUT_FILENO, yuvtrim::kFrameHeaderSize);
  return 0;
}
