/*
 * Builds firmware images for tests by writing structures into a byte buffer of fixed size. The
 * writing methods end in Put or Fill, which check the range first and throw, so they cannot
 * enlarge the image. Structures of several parts are written piece by piece, and a failure midway
 * leaves the earlier pieces in place. A later write replaces an earlier one, so order matters
 * where structures overlap. The pointer functions only compute values, which the caller then
 * stores with PutU32 or Pointers.
 */
#include "support/FirmwareComposer.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace mirvane::test {

Bytes ReadTestData(const std::string& name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing test data file " + name);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Mpeg4ChunkData(const Bytes& m4v) {
  // Stops at the first match and drops what lies before it. Adding 4 to i, rather than subtracting
  // it from the size, keeps data shorter than four bytes from wrapping around.
  for (size_t i = 0; i + 4 <= m4v.size(); ++i)
    if (m4v[i] == 0 && m4v[i + 1] == 0 && m4v[i + 2] == 1 && m4v[i + 3] == 0)
      return Bytes(m4v.begin() + static_cast<std::ptrdiff_t>(i), m4v.end());
  throw std::runtime_error("no video object start code in the .m4v data");
}

FirmwareComposer::FirmwareComposer(size_t size, uint8_t fill) : bytes_(size, fill) {}

void FirmwareComposer::Need(size_t at, size_t length) const {
  // Written so that a start past the end cannot wrap around.
  if (at > bytes_.size() || length > bytes_.size() - at) throw std::out_of_range("composed structure passes the image's end");
}

FirmwareComposer& FirmwareComposer::Put(size_t at, const Bytes& data) {
  Need(at, data.size());
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  return *this;
}

FirmwareComposer& FirmwareComposer::PutU16(size_t at, uint16_t v) {
  return Put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}

FirmwareComposer& FirmwareComposer::PutU32(size_t at, uint32_t v) {
  return Put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)});
}

FirmwareComposer& FirmwareComposer::Fill(size_t at, size_t length, uint8_t value) {
  Need(at, length);
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), length, value);
  return *this;
}

FirmwareComposer& FirmwareComposer::FlashSignature() { return Put(0, {0xFA, 0xA1}); }

FirmwareComposer& FirmwareComposer::Erased(size_t at, size_t length) { return Fill(at, length, 0xFF); }

FirmwareComposer& FirmwareComposer::RegionMarker(size_t at) {
  return Put(at, {0, 0, 0, 0, 'N', 'U', 'L', 'L', ' ', 'C', 'H', 'E'});
}

FirmwareComposer& FirmwareComposer::StartupCode(size_t b, uint16_t segment, uint16_t length) {
  Put(b, {0x8E, 0xD8, 0xBE, 0x00});
  // b must be at least 7: a smaller one wraps to a huge offset, which the range check rejects.
  PutU16(b - 7, segment);
  return PutU16(b + 9, length);
}

Mpeg2Placement FirmwareComposer::PlaceMpeg2(size_t stream_start, const Bytes& stream,
                                            const Mpeg2Layout& layout) {
  const size_t gap = layout.gap.size();
  if (gap > 0 && layout.block_size <= 0) throw std::invalid_argument("a fragmented picture needs a block size");
  Mpeg2Placement placed{};
  placed.stream_start = stream_start;
  placed.first_byte = stream_start - gap;
  // Filler and gap together cover the 64 bytes before the stream: a 32-byte gap gets 32 filler
  // bytes, a gap of 64 or more gets none.
  Fill(placed.first_byte - (64 - std::min<size_t>(gap, 64)), 64 - std::min<size_t>(gap, 64), layout.lead);
  Put(placed.first_byte, layout.gap);
  size_t at = stream_start;
  size_t taken = 0;
  while (taken < stream.size()) {
    const size_t block = gap == 0 ? stream.size() : static_cast<size_t>(layout.block_size);
    const size_t n = std::min(block, stream.size() - taken);
    Put(at, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(taken),
                  stream.begin() + static_cast<std::ptrdiff_t>(taken + n)));
    taken += n;
    at += n;
    // A gap goes in only while stream bytes remain, so stream_end follows the last of them
    // directly. 5000 bytes in blocks of 2016 with 32-byte gaps are written as 2016, 2016 and 968,
    // with two gaps inside, and end 5064 bytes after the start.
    if (taken < stream.size()) {
      Put(at, layout.gap);
      at += gap;
    }
  }
  placed.stream_end = at;
  Fill(at, layout.zero_fill, 0x00);
  at += layout.zero_fill;
  for (size_t k = 0; k < layout.b9_pairs; ++k, at += 2) Put(at, {0x01, 0xB9});
  Put(at, {layout.after});
  placed.area_end = at;
  return placed;
}

ChunkPlacement FirmwareComposer::PlaceMpeg4Chunk(size_t at, const Bytes& data, bool swapped, uint8_t fill) {
  // The size field counts the data alone, without the tag, the field itself or a fill byte.
  const uint32_t s = static_cast<uint32_t>(data.size());
  Bytes chunk = {'0', '0', 'd', 'c', static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8),
                 static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24)};
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The end offset in the image has to be even, not the chunk's length: 5 data bytes make 13,
  // padded to 14 at an even offset but left at 13 at an odd one.
  if ((at + chunk.size()) % 2 != 0) chunk.push_back(fill);
  if (swapped) {
    if (chunk.size() % 2 != 0) chunk.push_back(fill);  // an odd chunk at an odd offset
    for (size_t k = 0; k + 1 < chunk.size(); k += 2) std::swap(chunk[k], chunk[k + 1]);
  }
  Put(at, chunk);
  const size_t end = at + 8 + data.size();
  // The end is computed from the data size, so the extra byte of an odd swapped chunk is not
  // counted.
  return {at, end % 2 != 0 ? end + 1 : end};
}

FirmwareComposer& FirmwareComposer::SizeRecord(size_t at, uint32_t n) {
  // For n = 5000 this gives 5000 / 2048 + 1 = 3 and a remainder of 904, stored as 03 00 00 88 03.
  // An exact multiple such as 4096 gives 3 and 0. n must be below 522240 for the first value to
  // fit its byte.
  Put(at, {static_cast<uint8_t>(n / 2048 + 1), 0, 0});
  return PutU16(at + 3, static_cast<uint16_t>(n % 2048));
}

FirmwareComposer& FirmwareComposer::ReferenceRecord(size_t at, uint16_t count, uint32_t table_pointer) {
  PutU16(at, count);
  return PutU32(at + 2, table_pointer);
}

FirmwareComposer& FirmwareComposer::Pointers(size_t at, const std::vector<uint32_t>& pointers) {
  for (size_t k = 0; k < pointers.size(); ++k) PutU32(at + 4 * k, pointers[k]);
  return *this;
}

uint32_t FlashPointer(uint32_t x, uint32_t page, uint32_t base) {
  // The page moves into the segment and the rest stays in the offset: x = 0x12345 with page 0x100
  // and base 0x4000 gives 0x41002345.
  return (((x / 256) - page) * 256 | (x % 256)) | ((page + base) * 65536);
}

// With x's own page, only its low byte is left as offset: 0x12345 and base 0x4000 give 0x41230045.
uint32_t PlainPointer(uint32_t x, uint32_t base) { return FlashPointer(x, x / 256, base); }

uint32_t RegionPointer(uint32_t x, uint16_t region_page, uint16_t region_segment) {
  return static_cast<uint32_t>(region_segment) << 16 | ((x - region_page * 256u) & 0xFFFF);
}

std::vector<uint32_t> SectorPointers(uint32_t first, size_t n, uint32_t base) {
  std::vector<uint32_t> out;
  uint32_t segment = (first / 256 + base) & 0xFFFF;
  uint32_t offset = first % 256;
  for (size_t k = 0; k < n; ++k) {
    out.push_back(segment << 16 | offset);
    offset += 2048;
    // 256 segments of 256 bytes are the 65536 bytes taken off the offset, so the address stays
    // continuous. From 0x40000 with base 0x4000, entry 31 is 0x4400F800 and entry 32 is
    // 0x45000000.
    if (offset >= 0x10000) {
      segment = (segment + 256) & 0xFFFF;
      offset -= 0x10000;
    }
  }
  return out;
}

Bytes Swapped(Bytes bytes) {
  for (size_t k = 0; k + 1 < bytes.size(); k += 2) std::swap(bytes[k], bytes[k + 1]);
  return bytes;
}

Bytes WithImgChecksum(Bytes bytes) {
  // An even image keeps its last two bytes for the sum, an odd one its last byte: 01 02 03 04 sums
  // 01 and 02 and becomes 01 02 03 03.
  const size_t covered = bytes.size() - (bytes.size() % 2 != 0 ? 1 : 2);
  uint8_t sum = 0;
  for (size_t k = 0; k < covered; ++k) sum = static_cast<uint8_t>(sum + bytes[k]);
  for (size_t k = covered; k < bytes.size(); ++k) bytes[k] = sum;
  return bytes;
}

}  // namespace mirvane::test
