// libFuzzer target: the check of a ready-made stream, for both picture kinds,
// on arbitrary bytes as the user's .m2v or .m4v file, and the stream check
// that runs before every write. A stream the check accepts runs from its
// start to the end of the file and passes the write's check for its kind; a
// refusal always says why.

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzFile.h"
#include "convert/CheckCustomStream.h"
#include "convert/StreamValidation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mirvane::fuzz::FuzzFile file("stream.m2v");
  const std::string& path = file.Write(data, size);
  const std::span<const uint8_t> bytes(data, size);
  for (mirvane::StreamKind kind : {mirvane::StreamKind::Mpeg2, mirvane::StreamKind::Mpeg4}) {
    const mirvane::StreamValidation valid = mirvane::ValidateStream(bytes, kind);
    if (!valid.facts && valid.problem.empty()) __builtin_trap();
    if (valid.facts && (valid.facts->width < 0 || valid.facts->height < 0)) __builtin_trap();

    const mirvane::StreamCheck check = mirvane::CheckCustomStream(path, kind);
    if (!check.stream) {
      if (check.error.empty()) __builtin_trap();
      continue;
    }
    const mirvane::NewStream& stream = *check.stream;
    if (stream.Path != path || stream.Start < 0 || static_cast<size_t>(stream.Start) + stream.Length != size ||
        !check.facts)
      __builtin_trap();
    if (!mirvane::ValidateStream(bytes.subspan(static_cast<size_t>(stream.Start)), kind).facts) __builtin_trap();
  }
  return 0;
}
