// libFuzzer target: the JPEG size walk on arbitrary bytes, as a user's JPEG
// file. A size it reports must be the one of a baseline, extended or
// progressive frame header (C0, C1, C2) in the file; anything else than a size or "not valid" (a crash, a sanitizer
// report, an exception) is a finding.

#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "convert/ReadJpegSize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mirvane::fuzz::FuzzFile file("picture.jpg");
  const mirvane::JpegSize jpeg = mirvane::ReadJpegSize(file.Write(data, size));
  if (!jpeg.Valid) return 0;
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) __builtin_trap();
  for (size_t p = 2; p + 8 < size; ++p) {
    if (data[p] == 0xFF && data[p + 1] >= 0xC0 && data[p + 1] <= 0xC2 && (data[p + 5] << 8 | data[p + 6]) == jpeg.Height &&
        (data[p + 7] << 8 | data[p + 8]) == jpeg.Width)
      return 0;
  }
  __builtin_trap();  // a size that no frame header in the file declares
}
