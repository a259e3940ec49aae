/*
 * Compacts the stream in place in one pass; the write index never overtakes the read index, so
 * unread bytes are not overwritten.
 */
#include "convert/ZeroStuffing.h"

namespace mirvane {

size_t DropZeroStuffing(std::vector<uint8_t>& stream) {
  size_t out = 0;
  size_t k = 0;
  const size_t n = stream.size();
  while (k < n) {
    if (stream[k] != 0x00) {
      stream[out++] = stream[k++];
      continue;
    }
    size_t run_end = k;
    while (run_end < n && stream[run_end] == 0x00) ++run_end;
    const size_t run = run_end - k;
    // A run at the stream's end is kept whole; nine zeros before a 0x01 become two.
    const bool before_start_code = run_end < n && stream[run_end] == 0x01;
    const size_t kept = before_start_code && run >= kLongZeroRun ? 2 : run;
    for (size_t z = 0; z < kept; ++z) stream[out++] = 0x00;
    k = run_end;
  }
  const size_t dropped = n - out;
  stream.resize(out);
  return dropped;
}

}  // namespace mirvane
