// libFuzzer target: what xvid_encraw does with bytes before and after
// libxvidcore. Byte 0 chooses:
//  - even: the rest is an encoder's output and goes through the header and
//    plane fix-up; a stream it gives must begin with the fixed header, keep
//    every byte from the video object start code on, and have its first
//    plane start code at an even distance (at most 60) from the layer's;
//  - odd: bytes 1..4 choose width, height, quantizer, masking and frame rate,
//    the rest is the raw frame. A frame shorter than the size needs must be
//    refused; the payload repeated to the frame size is encoded (refused at
//    odd sizes, which libxvidcore does not take), and the encoded picture
//    must come out of the fix-up.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "xvid_encraw/FrameRate.h"
#include "xvid_encraw/Mpeg4Header.h"
#include "xvid_encraw/XvidEncoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

size_t Find(const Bytes& s, size_t from, bool (*matches)(uint8_t)) {
  for (size_t i = from; i + 4 <= s.size(); ++i)
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && matches(s[i + 3])) return i;
  return s.size();
}

bool IsObject(uint8_t c) { return c == 0x00; }
bool IsLayer(uint8_t c) { return (c & 0xF0) == 0x20; }
bool IsPlane(uint8_t c) { return c == 0xB6; }

void CheckNormalised(const Bytes& in, const Bytes& out) {
  const size_t object = Find(in, 0, IsObject);
  const size_t layer = Find(in, object + 4, IsLayer);
  const size_t plane = Find(in, layer + 4, IsPlane);
  if (plane == in.size()) __builtin_trap();  // accepted without the three start codes
  const size_t padding = (plane - layer) % 2;
  const size_t head = tools::kMpeg4FixedHeader.size();
  if (out.size() != head + (in.size() - object) + padding ||
      !std::equal(tools::kMpeg4FixedHeader.begin(), tools::kMpeg4FixedHeader.end(), out.begin()) ||
      !std::equal(in.begin() + static_cast<std::ptrdiff_t>(object), in.begin() + static_cast<std::ptrdiff_t>(plane),
                  out.begin() + static_cast<std::ptrdiff_t>(head)) ||
      !std::equal(in.begin() + static_cast<std::ptrdiff_t>(plane), in.end(),
                  out.end() - static_cast<std::ptrdiff_t>(in.size() - plane)))
    __builtin_trap();
  const size_t out_layer = Find(out, Find(out, head, IsObject) + 4, IsLayer);
  const size_t out_plane = Find(out, out_layer + 4, IsPlane);
  if ((out_plane - out_layer) % 2 != 0 || out_plane - out_layer > tools::kMaxPlaneDistance) __builtin_trap();
}

void Normalise(const Bytes& in) {
  Bytes out;
  try {
    out = tools::NormaliseMpeg4Stream(in);
  } catch (const std::runtime_error&) {
    return;
  }
  CheckNormalised(in, out);
}

void Encode(const uint8_t* data, size_t size) {
  if (size < 4) return;
  static const double kRates[] = {25, 29.97, 23.976, 30, 24, 50, 59.94, 1, 120, 12.5, 0, 121};
  tools::IntraPictureSettings s;
  s.width = 16 + (data[0] & 0x3F);
  s.height = 16 + (data[1] & 0x3F);
  s.quantizer = 1 + data[2] % 31;
  s.luminance_masking = data[2] & 0x80;
  try {
    const tools::TimeBase time = tools::TimeBaseOf(kRates[data[3] % std::size(kRates)]);
    s.time_increment = time.increment;
    s.time_resolution = time.resolution;
  } catch (const std::invalid_argument&) {
    return;  // the program refuses the rate before it reads the frame
  }
  Bytes frame(data + 4, data + size);
  const size_t need = tools::I420FrameSize(s.width, s.height);
  if (frame.size() < need) {
    bool refused = false;
    try {
      tools::EncodeIntraPicture(s, frame);
    } catch (const std::runtime_error&) {
      refused = true;
    }
    if (!refused) __builtin_trap();
    const size_t payload = frame.size();
    frame.resize(need);
    for (size_t k = payload; k < need; ++k) frame[k] = payload == 0 ? 0x80 : frame[k % payload];
  }
  // libxvidcore takes even sizes only (4:2:0 planes of whole chroma
  // samples) and refuses the others at creation: a clean failure of the
  // program, as for a short frame.
  const bool even = s.width % 2 == 0 && s.height % 2 == 0;
  Bytes encoded;
  try {
    encoded = tools::EncodeIntraPicture(s, frame);
  } catch (const std::runtime_error&) {
    if (even) __builtin_trap();
    return;
  }
  if (!even) __builtin_trap();
  Bytes out;
  try {
    out = tools::NormaliseMpeg4Stream(encoded);
  } catch (const std::runtime_error&) {
    __builtin_trap();  // a picture we encoded must be one we can write
  }
  CheckNormalised(encoded, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    Normalise(Bytes(data + 1, data + size));
  else
    Encode(data + 1, size - 1);
  return 0;
}
