// libFuzzer target: the image converter's command line and its conversion:
// the first pass's own JPEG decoding and BMP writing, and what it does
// around Magick++ (started here once, with the harness's limits). The input
// is the argument list, one argument a line, then a NUL byte and the bytes
// of the source picture. A request it accepts must name a source, an output
// and a format, with both sizes or neither. With a source picture the
// conversion runs on it: it must write the output or fail with
// std::runtime_error and leave no output.
//
// Harness limits, so that an execution stays short: Magick++ works in at
// most 64 MiB of memory and never on disk, and requests for outputs larger
// than 256 x 256 are not converted.

#include <Magick++.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "pvw32con/Conversion.h"
#include "pvw32con/ConvertImage.h"
#include "pvw32con/ConvertRequest.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  Magick::InitializeMagick((*argv)[0]);
  Magick::ResourceLimits::memory(64u << 20);
  Magick::ResourceLimits::map(64u << 20);
  Magick::ResourceLimits::disk(0);
  Magick::ResourceLimits::width(4096);
  Magick::ResourceLimits::height(4096);
  Magick::ResourceLimits::area(4096u * 4096u);
  Magick::ResourceLimits::thread(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mirvane::fuzz::FuzzFile file("source");
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t text_size = nul ? static_cast<size_t>(nul - data) : size;
  std::vector<std::string> args;
  std::string text(reinterpret_cast<const char*>(data), text_size);
  for (size_t at = 0; at <= text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    args.push_back(text.substr(at, end - at));
    at = end + 1;
  }

  tools::ConvertRequest request;
  try {
    request = tools::ParseConvertRequest(args);
  } catch (const tools::UsageError&) {
    return 0;
  }
  if (request.input.empty() || request.output.empty() || request.width.has_value() != request.height.has_value() ||
      request.jpeg_quality < 1 || request.jpeg_quality > 100)
    __builtin_trap();
  if (!nul) return 0;
  if (request.width && static_cast<long>(*request.width) * *request.height > 256 * 256) return 0;

  // The files are the harness's own; the edits are the input's.
  const size_t source_size = size - text_size - 1;
  request.input = file.Write(nul + 1, source_size);
  request.output = file.Beside(request.format == tools::OutputFormat::Jpeg ? "out.jpg" : "out.bmp");
  ::unlink(request.output.c_str());
  bool converted = true;
  try {
    if (!tools::ConvertWithoutImageLibrary(request)) tools::ConvertWithImageLibrary(request);
  } catch (const std::runtime_error&) {
    converted = false;
  }
  if (converted != (::access(request.output.c_str(), F_OK) == 0)) __builtin_trap();
  return 0;
}
