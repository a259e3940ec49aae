/*
 * Builds MPEG streams with readable headers and filler as payload. The MPEG-2 builders fill a
 * buffer and stamp the codes over it, the picture variant on top of the plain one. The MPEG-4
 * builder writes its layer header bit by bit, because optional fields shift the width and height,
 * then places it between start codes that begin on whole bytes.
 */
#include "support/SyntheticStreams.h"

#include <algorithm>
#include <stdexcept>

namespace mirvane::test {
namespace {

// Appends fields from their highest bit down and leaves the unused bits of the last byte zero:
// Put(1, 3) on an empty writer gives 0x20.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int k = bits - 1; k >= 0; --k) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> k) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (used_ % 8));
      ++used_;
    }
  }
  Bytes Take() { return bytes_; }

 private:
  Bytes bytes_;
  size_t used_ = 0;
};

// The bits needed to hold v, at least 1: 25 gives 5 and 0 gives 1.
int SignificantBits(uint32_t v) {
  int n = 1;
  while (v >> n) ++n;
  return n;
}

}  // namespace

Bytes SyntheticMpeg2(int width, int height, uint8_t rate_byte, size_t length, uint8_t payload) {
  if (length < 12) throw std::invalid_argument("an MPEG-2 stream needs at least 12 bytes");
  // Width and height take 12 bits each and share the middle byte: 720 x 576, or 0x2D0 and 0x240,
  // becomes 2D 02 40.
  Bytes s = {0x00, 0x00, 0x01, 0xB3, static_cast<uint8_t>(width >> 4),
             static_cast<uint8_t>((width & 15) << 4 | height >> 8), static_cast<uint8_t>(height), rate_byte};
  s.resize(length, payload);
  const uint8_t end_code[4] = {0x00, 0x00, 0x01, 0xB7};
  std::copy(end_code, end_code + 4, s.end() - 4);
  return s;
}

Bytes SyntheticMpeg2Picture(int width, int height, uint8_t rate_byte, size_t length) {
  if (length < 16) throw std::invalid_argument("an MPEG-2 picture stream needs at least 16 bytes");
  Bytes s = SyntheticMpeg2(width, height, rate_byte, length);
  const uint8_t picture_start[4] = {0x00, 0x00, 0x01, 0x00};
  // Replaces the first four payload bytes; the minimum of 16 keeps them clear of the end code.
  std::copy(picture_start, picture_start + 4, s.begin() + 8);
  return s;
}

Bytes SyntheticMpeg4(const VolFields& f, size_t payload, size_t pad) {
  BitWriter w;
  w.Put(0x00000120, 32);  // video object layer start code
  w.Put(0, 1);            // random_accessible_vol
  w.Put(1, 8);            // video_object_type_indication
  w.Put(f.layer_identifier, 1);
  if (f.layer_identifier) {
    w.Put(static_cast<uint32_t>(f.verid), 4);
    w.Put(1, 3);  // priority
  }
  w.Put(static_cast<uint32_t>(f.aspect_ratio), 4);
  if (f.aspect_ratio == 15) w.Put(0xA5B6, 16);
  w.Put(f.control_parameters, 1);
  if (f.control_parameters) {
    w.Put(1, 2);  // chroma_format
    w.Put(1, 1);  // low_delay
    w.Put(f.vbv_parameters, 1);
    if (f.vbv_parameters) {
      // Setting one bit in three leaves no long run of zeros, so no start code can arise within
      // these bits.
      for (int k = 0; k < 79; ++k) w.Put(k % 3 == 0, 1);
    }
  }
  w.Put(static_cast<uint32_t>(f.shape), 2);
  if (f.shape == 3 && (!f.layer_identifier || f.verid != 1)) w.Put(0x9, 4);
  w.Put(1, 1);  // marker
  w.Put(static_cast<uint32_t>(f.time_resolution), 16);
  w.Put(1, 1);  // marker
  w.Put(f.fixed_vop_rate, 1);
  // The field's width depends on the time resolution, which moves all that follows: 25 takes 5
  // bits, 30000 takes 15.
  if (f.fixed_vop_rate) w.Put(1, SignificantBits(static_cast<uint32_t>(f.time_resolution)));
  w.Put(1, 1);
  w.Put(static_cast<uint32_t>(f.width), 13);
  w.Put(1, 1);
  w.Put(static_cast<uint32_t>(f.height), 13);
  w.Put(1, 1);
  w.Put(0x3, 2);  // interlaced = 0, obmc_disable = 1 (approximately: only what precedes counts)
  Bytes layer = w.Take();
  if (layer.size() % 2 != 0) layer.push_back(0x00);
  // The extra zeros come after the evening-out, so an odd pad puts the plane start code at an odd
  // distance.
  layer.insert(layer.end(), pad, 0x00);
  Bytes data(4 + layer.size() + 4 + payload, 0x5A);
  const uint8_t vo_start[4] = {0x00, 0x00, 0x01, 0x00}, vop_start[4] = {0x00, 0x00, 0x01, 0xB6};
  std::copy(vo_start, vo_start + 4, data.begin());
  std::copy(layer.begin(), layer.end(), data.begin() + 4);
  std::copy(vop_start, vop_start + 4, data.begin() + 4 + static_cast<std::ptrdiff_t>(layer.size()));
  return data;
}

Bytes RepeatedSequenceHeaders(size_t size) {
  const uint8_t header[] = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x18};
  Bytes bytes(size);
  // The 12-byte header repeats from the start, and the last copy is cut short when size is not a
  // multiple of 12.
  for (size_t k = 0; k < size; ++k) bytes[k] = header[k % sizeof header];
  return bytes;
}

}  // namespace mirvane::test
