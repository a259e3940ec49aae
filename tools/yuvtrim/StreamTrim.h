#pragma once

#include <cstddef>

namespace yuvtrim {

// Bytes requested per read and the most written per write.
inline constexpr std::size_t kBlockSize = 65520;

// The frame header of the raw YUV4MPEG2 frame: "FRAME\n".
inline constexpr std::size_t kFrameHeaderSize = 6;

// Copies everything readable from `in` to `out` except the first `skip`
// bytes, until end of input. Short reads (a pipe whose writer is slower)
// do not end the copy; the skipped bytes may arrive spread over several
// reads. Returns false when a read or write failed; what was copied up to
// that point stays written.
bool CopyWithoutHead(int in, int out, std::size_t skip);

}  // namespace yuvtrim
