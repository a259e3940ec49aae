#pragma once

#include <cstdint>
#include <cstddef>

#include "support/FirmwareComposer.h"

namespace mirvane::test {

// A byte stream with the MPEG-2 structure the analysis reads: a sequence
// header 00 00 01 B3 with the given size and aspect/frame-rate byte, payload
// bytes without zeros, and a sequence end code 00 00 01 B7 as its last four
// bytes. `length` counts all bytes (at least 12).
Bytes SyntheticMpeg2(int width, int height, uint8_t rate_byte, size_t length, uint8_t payload = 0x55);

// A SyntheticMpeg2 that is also a complete stream to write: a picture start
// code 00 00 01 00 follows the sequence header (bytes 8 to 11). `length`
// counts all bytes (at least 16).
Bytes SyntheticMpeg2Picture(int width, int height, uint8_t rate_byte, size_t length);

// A hostile file of `size` bytes: sequence headers one after another and no
// end code, which the analysis reports as an endless stream each time (8 MiB
// make about 700,000 log lines).
Bytes RepeatedSequenceHeaders(size_t size);

// The fields of an MPEG-4 video object layer header that decide where its
// width and height lie.
struct VolFields {
  int width = 720;
  int height = 576;
  bool layer_identifier = false;
  int verid = 1;
  int aspect_ratio = 1;  // 15: extended, with par_width and par_height
  bool control_parameters = false;
  bool vbv_parameters = false;
  int shape = 0;  // 3: grayscale
  int time_resolution = 25;
  bool fixed_vop_rate = false;
};

// Chunk data as a firmware holds it: the video object start code 00 00 01 00,
// the layer start code 00 00 01 20 with a header of these fields, zero bytes up
// to an even distance, the plane start code 00 00 01 B6 and `payload` bytes
// without zeros. `pad` extra zero bytes are put before the plane start code.
Bytes SyntheticMpeg4(const VolFields& fields, size_t payload, size_t pad = 0);

}  // namespace mirvane::test
