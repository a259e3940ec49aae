#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirvane::test {

using Bytes = std::vector<uint8_t>;

// A file under tests/data.
Bytes ReadTestData(const std::string& name);

// The picture stream of an .m4v file: everything from its video object start
// code 00 00 01 00 on (what a firmware chunk holds).
Bytes Mpeg4ChunkData(const Bytes& m4v);

// How an MPEG-2 picture lies in the flash.
struct Mpeg2Layout {
  // 0: one contiguous block. Otherwise every block of `block_size` stream
  // bytes is preceded by these gap bytes (the first gap lies right before the
  // stream start). The analysis finds a gap by its first zero word, so a gap
  // that the analysis should measure begins with zero bytes.
  Bytes gap;
  int block_size = 0;
  // Behind the stream: this many 00 bytes, then this many 01 B9 pairs, then
  // the byte `after` (which ends the room).
  size_t zero_fill = 0;
  size_t b9_pairs = 0;
  uint8_t after = 0xA5;
  // Filler written in the 64 bytes before the first gap, free of zero words
  // so that the gap probe sees only the gap.
  uint8_t lead = 0xA5;
};

struct Mpeg2Placement {
  size_t first_byte;    // stream start - gap size: where the picture begins in flash
  size_t stream_start;  // the sequence header
  size_t stream_end;    // just past the end code, gaps included
  size_t area_end;      // the byte `after`
};

struct ChunkPlacement {
  size_t stream_start;  // the tag
  size_t stream_end;    // tag + 8 + size, made even
};

// Composes a synthetic firmware image in memory.
class FirmwareComposer {
 public:
  explicit FirmwareComposer(size_t size, uint8_t fill = 0x00);

  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

  FirmwareComposer& Put(size_t at, const Bytes& data);
  FirmwareComposer& PutU16(size_t at, uint16_t v);  // little-endian
  FirmwareComposer& PutU32(size_t at, uint32_t v);  // little-endian
  FirmwareComposer& Fill(size_t at, size_t length, uint8_t value);

  // FA A1 at offset 0: the firmware kind that gets the unoccupied-space search.
  FirmwareComposer& FlashSignature();
  FirmwareComposer& Erased(size_t at, size_t length);  // 0xFF bytes
  // 00 00 00 00 "NULL CHE" at a paragraph.
  FirmwareComposer& RegionMarker(size_t at);
  // 8E D8 BE 00 at b, the region's segment at b - 7 and its length at b + 9.
  FirmwareComposer& StartupCode(size_t b, uint16_t segment, uint16_t length);

  Mpeg2Placement PlaceMpeg2(size_t stream_start, const Bytes& stream, const Mpeg2Layout& layout);
  // A "00dc" chunk (or "00cd" with every 16-bit word exchanged, counted from
  // the tag) holding `data`; an odd size gets one fill byte.
  ChunkPlacement PlaceMpeg4Chunk(size_t at, const Bytes& data, bool swapped, uint8_t fill = 0x00);
  // The 5-byte size record of a chunk of n bytes (tag to even end).
  FirmwareComposer& SizeRecord(size_t at, uint32_t n);
  // A sector count followed by a far pointer to the sector table.
  FirmwareComposer& ReferenceRecord(size_t at, uint16_t count, uint32_t table_pointer);
  // Far pointers, one per 4 bytes from `at`.
  FirmwareComposer& Pointers(size_t at, const std::vector<uint32_t>& pointers);

 private:
  void Need(size_t at, size_t length) const;
  Bytes bytes_;
};

// Far pointer forms (segment:offset, 256 bytes per segment unit).
uint32_t PlainPointer(uint32_t x, uint32_t base);
uint32_t FlashPointer(uint32_t x, uint32_t page, uint32_t base);
uint32_t RegionPointer(uint32_t x, uint16_t region_page, uint16_t region_segment);
// n sector-table entries for consecutive 2048-byte sectors from `first`:
// entry 0 in the plain form, then +2048 on the offset, moving 256 segments on
// when the offset leaves 16 bits.
std::vector<uint32_t> SectorPointers(uint32_t first, size_t n, uint32_t base);

// The image with the two bytes of every 16-bit word exchanged.
Bytes Swapped(Bytes bytes);
// The image with its update-image checksum byte(s) recomputed.
Bytes WithImgChecksum(Bytes bytes);

}  // namespace mirvane::test
