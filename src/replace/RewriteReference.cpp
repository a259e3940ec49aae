#include "replace/RewriteReference.h"

#include "firmware/FarPointer.h"
#include "firmware/NumberFormat.h"
#include "firmware/ReferenceRecord.h"
#include "firmware/SectorTable.h"
#include "firmware/SizeRecord.h"

namespace mirvane {
namespace {

// The next multiple of 16 strictly after `end`.
uint32_t NextParagraphAfter(uint32_t end) { return (end & ~uint32_t{15}) + 16; }

// Size loses exactly what Addr gains, so the area's end stays put. Size must be reckoned first,
// while Addr still holds the old start.
void Advance(FreeSpace& free_space, uint32_t new_start) {
  free_space.Size = static_cast<int32_t>(int64_t{free_space.Size} - (int64_t{new_start} - free_space.Addr));
  free_space.Addr = new_start;
}

void RewriteMpeg2Moved(WriteTarget& target, const PictureRecord& picture, uint32_t table,
                       int32_t flash_segment_base, FreeSpace& free_space, std::vector<std::string>& log) {
  const uint32_t a = free_space.Addr;
  const uint32_t n = (table - a) / 2048;

  target.Seek(table);
  for (uint32_t entry : EncodeSectorTable(a, n, flash_segment_base)) target.PutU32(entry);
  const uint32_t table_end = table + 4 * n;

  target.Seek(picture.RefRecordAddr);
  const bool near = int64_t{table_end} - a <= 0x10000;
  const uint16_t count = FitSectorCount(n, log);
  target.Put(EncodeReferenceRecord(
      {count, near ? FlashPointer(table, a / 256, flash_segment_base) : PlainPointer(table, flash_segment_base)}));
  Advance(free_space, NextParagraphAfter(table_end));
}

void RewriteMpeg4(WriteTarget& target, Placement placement, const PictureRecord& picture,
                  const StreamWritten& written, int32_t flash_segment_base, FreeSpace& free_space,
                  std::vector<std::string>& log) {
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  log.push_back("Recreating Structure, pointed to the picture...");
  if (picture.SizeRecordFound) {
    const uint32_t n = written.Length + 8 + written.Length % 2;
    target.Seek(picture.SizeRecordAddr);
    target.Put(SizeRecordFor(n, log));
  }
  // The size record above does not depend on this pointer, so it is written even when the pointer
  // is unknown.
  if (picture.RefRecordAddr == 0) return;
  uint32_t pointer = PlainPointer(picture.StreamStart, flash_segment_base);
  if (placement == Placement::Moved) {
    // Taken before Advance, which overwrites Addr.
    pointer = PlainPointer(free_space.Addr, flash_segment_base);
    Advance(free_space, NextParagraphAfter(written.ChunkEnd));
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    log.push_back("New FreeSpaceAddr= " + Hex8(free_space.Addr));
  }
  target.Seek(picture.RefRecordAddr);
  target.PutU32(pointer);
}

}  // namespace

uint16_t FitSectorCount(uint32_t sectors, std::vector<std::string>& log) {
  if (sectors <= 0xFFFF) return static_cast<uint16_t>(sectors);
  log.push_back("The picture takes " + std::to_string(sectors) +
                " sectors, more than its sector count can hold: 65535 written.");
  return 0xFFFF;
}

std::array<uint8_t, 5> SizeRecordFor(uint32_t n, std::vector<std::string>& log) {
  const SizeRecord record = SizeRecordOf(n);
  if (record.Count > 0xFF)
    log.push_back("The picture takes " + std::to_string(record.Count) +
                  " sectors, more than the size record's first byte can hold: written over its first three bytes.");
  return EncodeSizeRecord(record);
}

void RewriteReference(WriteTarget& target, Placement placement, const PictureRecord& picture,
                      const StreamWritten& written, int32_t flash_segment_base, FreeSpace& free_space,
                      std::vector<std::string>& log) {
  if (picture.Kind != StreamKind::Mpeg2) {
    RewriteMpeg4(target, placement, picture, written, flash_segment_base, free_space, log);
  } else if (placement == Placement::Moved) {
    // Only a moved MPEG-2 stream has a table position; in place WriteStream leaves it 0.
    RewriteMpeg2Moved(target, picture, written.TablePosition, flash_segment_base, free_space, log);
  }
}

}  // namespace mirvane
