// libFuzzer target: the check of a ready-made stream, for both picture kinds,
// on arbitrary bytes as the user's .m2v or .m4v file. A stream it accepts
// must begin at the first start code of its kind and run to the end of the
// file; a refusal shows exactly one message.

#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "QuietWindow.h"
#include "convert/CheckCustomStream.h"

namespace {

// Offset of the first 00 00 01 c with c one of the two code bytes, or size.
size_t FirstStartCode(const uint8_t* data, size_t size, uint8_t a, uint8_t b) {
  for (size_t p = 0; p + 4 <= size; ++p) {
    if (data[p] == 0 && data[p + 1] == 0 && data[p + 2] == 1 && (data[p + 3] == a || data[p + 3] == b)) return p;
  }
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mirvane::fuzz::FuzzFile file("stream.m2v");
  const std::string& path = file.Write(data, size);
  const size_t picture = FirstStartCode(data, size, 0xB3, 0xB6);
  const size_t object = FirstStartCode(data, size, 0x00, 0x00);
  for (mirvane::StreamKind kind : {mirvane::StreamKind::Mpeg2, mirvane::StreamKind::Mpeg4}) {
    mirvane::fuzz::QuietWindow window;
    const auto stream = mirvane::CheckCustomStream(window, path, kind);
    const size_t expected = picture == size ? size : kind == mirvane::StreamKind::Mpeg2 ? picture : object;
    if (!stream) {
      if (window.messages != 1 || expected != size) __builtin_trap();
      continue;
    }
    if (window.messages != 0 || stream->Path != path || stream->Start < 0 ||
        static_cast<size_t>(stream->Start) != expected || static_cast<size_t>(stream->Length) != size - expected)
      __builtin_trap();
  }
  return 0;
}
