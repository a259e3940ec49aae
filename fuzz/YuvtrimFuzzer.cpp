// libFuzzer target: yuvtrim's copy loop. The input is written into a pipe in
// pieces of sizes the input chooses (as a slow writer would), and the copy
// must give exactly the bytes after the first `skip`, however the reads fall.
// When the reader of the output has gone, the copy must end with false.
//
// Input: byte 0 = skip (low 4 bits) and repetitions of the payload (high 4
// bits, x 8, so that reads of a whole block happen); bytes 1..4 = piece
// sizes; byte 5 bit 0 = output reader gone; the rest = payload.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "StreamTrim.h"

namespace {

void WritePieces(int fd, const std::vector<uint8_t>& bytes, const uint8_t sizes[4]) {
  size_t at = 0;
  for (size_t k = 0; at < bytes.size(); ++k) {
    const size_t piece = std::min<size_t>(bytes.size() - at, 1 + size_t{sizes[k % 4]} * 97);
    const ssize_t n = ::write(fd, bytes.data() + at, piece);
    if (n <= 0) break;  // the copy gave up and closed its end
    at += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::signal(SIGPIPE, SIG_IGN);  // as yuvtrim's main does
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const size_t skip = data[0] & 0x0F;
  const size_t repetitions = 1 + (data[0] >> 4) * 8;
  const uint8_t sizes[4] = {data[1], data[2], data[3], data[4]};
  const bool reader_gone = data[5] & 1;
  std::vector<uint8_t> input;
  for (size_t r = 0; r < repetitions; ++r) input.insert(input.end(), data + 6, data + size);

  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) __builtin_trap();
  int out = -1;
  int out_pipe[2] = {-1, -1};
  if (reader_gone) {
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) __builtin_trap();
    ::close(out_pipe[0]);
    out = out_pipe[1];
  } else {
    out = ::memfd_create("yuvtrim-out", MFD_CLOEXEC);
    if (out < 0) __builtin_trap();
  }

  std::thread writer(WritePieces, in[1], std::cref(input), sizes);
  const bool ok = yuvtrim::CopyWithoutHead(in[0], out, skip);
  ::close(in[0]);  // a writer still going meets a closed pipe and stops
  writer.join();

  const size_t expected = input.size() > skip ? input.size() - skip : 0;
  if (reader_gone) {
    // Nothing to write is no failure; anything to write fails.
    if (ok != (expected == 0)) __builtin_trap();
  } else {
    if (!ok) __builtin_trap();
    std::vector<uint8_t> copied(expected + 1);
    const ssize_t n = ::pread(out, copied.data(), copied.size(), 0);
    if (n != static_cast<ssize_t>(expected)) __builtin_trap();
    for (size_t k = 0; k < expected; ++k)
      if (copied[k] != input[skip + k]) __builtin_trap();
  }
  ::close(out);
  return 0;
}
