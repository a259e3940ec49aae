#include "firmware/ReferenceLocator.h"

#include "firmware/ByteSearch.h"
#include "firmware/FarPointer.h"

namespace mirvane {

namespace {

// The second scan: the count, then the pointer behind it. A count with the
// wrong pointer is passed over whole (six bytes).
uint32_t ScanForRecord(const FirmwareImage& image, uint32_t end, uint16_t count, uint32_t record_target) {
  int64_t q = end & ~int64_t{3};
  image.Need(q, 2);
  const int64_t last = image.size() - 16;
  for (;;) {
    // Positions after the first are examined only while q <= size - 16.
    std::optional<int64_t> hit =
        q <= last ? FindHalfWordEven(image.data(), q, last, count)
                  : (image.U16(q) == count ? std::optional<int64_t>(q) : std::nullopt);
    if (!hit) return 0;
    q = *hit;
    if (image.U32(q + 2) == record_target) return static_cast<uint32_t>(q);
    q += 6;
    if (q > last) return 0;
  }
}

// First even q in [from, last] whose record pointer (the word at q + 2)
// equals one of the targets and whose count passes `count_ok`.
template <typename CountOk>
uint32_t FindRecordPointingTo(const FirmwareImage& image, int64_t from, int64_t last,
                              std::initializer_list<uint32_t> targets, CountOk count_ok) {
  for (int64_t q = from; q <= last;) {
    std::optional<int64_t> best;
    for (uint32_t target : targets) {
      std::optional<int64_t> hit = FindWordEven(image.data(), q + 2, last + 2, target);
      if (hit && (!best || *hit < *best)) best = hit;
    }
    if (!best) return 0;
    const int64_t at = *best - 2;
    if (count_ok(image.U16(at))) return static_cast<uint32_t>(at);
    q = at + 2;
  }
  return 0;
}

// A picture that Mirvane replaced keeps a record the exact scan misses; both
// mends run only after it found nothing, so a firmware nobody changed is
// analysed exactly as before.
//
// In place, the record keeps the sector count of the stream it replaced: a
// record behind the picture that points to the picture's own sector table is
// taken whatever its count.
//
// Moved, the picture lies at the start of what was the erased area (a
// multiple of 16), its sector table right behind its sectors (at
// first_byte + 2048 x count), and the record stays where the firmware had
// it, possibly before the picture. The table pointer is in the flash form
// relative to the picture's page, or the plain form for a table more than
// 64 KiB on.
uint32_t FindRewrittenRecord(const FirmwareState& state, const FirmwareImage& image, uint32_t first_byte,
                               uint32_t end, uint32_t table, uint32_t record_target) {
  const int64_t last = image.size() - 16;
  const int64_t behind = end & ~int64_t{3};
  if (behind <= last) {
    if (uint32_t record = FindRecordPointingTo(image, behind, last, {record_target}, [](uint16_t) { return true; }))
      return record;
  }
  if (first_byte % 16 != 0 || table <= first_byte || (table - first_byte) % 2048 != 0) return 0;
  const uint32_t sectors = (table - first_byte) / 2048;
  if (sectors > 0xFFFF) return 0;
  const int64_t before = std::min<int64_t>(static_cast<int64_t>(first_byte) - 6, last);
  if (before < 0) return 0;
  return FindRecordPointingTo(image, 0, before & ~int64_t{1},
                              {record_target, PlainPointer(table, state.FlashSegmentBase)},
                              [sectors](uint16_t count) { return count == sectors; });
}

}  // namespace

uint32_t LocateReference(const FirmwareState& state, const FirmwareImage& image, uint32_t start,
                         uint32_t end, uint32_t page_base, int32_t gap) {
  const int64_t size = image.size();
  const uint32_t first_byte = start - static_cast<uint32_t>(gap);
  const uint32_t page = page_base / 256u;
  const uint32_t table_target = FlashPointer(first_byte, page, state.FlashSegmentBase);

  // First scan: the sector table's first entry. The first word is read
  // whatever the bound says; later ones only up to size - 10.
  const int64_t table_from = end & ~int64_t{1};
  image.Need(table_from, 4);
  std::optional<int64_t> table = FindWordEven(image.data(), table_from,
                                              std::max(table_from, size - 10), table_target);
  if (!table) return 0;

  const uint32_t f = static_cast<uint32_t>(*table);
  const uint32_t record_target = InRegion(f, state) ? RegionPointer(f, state)
                                                    : FlashPointer(f, page, state.FlashSegmentBase);
  const uint16_t count = static_cast<uint16_t>((end - start) / 2048u + 1u);

  return ScanForRecord(image, end, count, record_target);
}

uint32_t LocateRewrittenReference(const FirmwareState& state, const FirmwareImage& image, uint32_t start,
                                  uint32_t end, int32_t gap) {
  const uint32_t first_byte = start - static_cast<uint32_t>(gap);
  const uint32_t page = first_byte / 256u;
  const int64_t table_from = end & ~int64_t{1};
  if (table_from + 10 > image.size()) return 0;
  std::optional<int64_t> table = FindWordEven(image.data(), table_from, image.size() - 10,
                                              FlashPointer(first_byte, page, state.FlashSegmentBase));
  if (!table) return 0;
  const uint32_t f = static_cast<uint32_t>(*table);
  const uint32_t record_target = InRegion(f, state) ? RegionPointer(f, state)
                                                    : FlashPointer(f, page, state.FlashSegmentBase);
  return FindRewrittenRecord(state, image, first_byte, end, f, record_target);
}

}  // namespace mirvane
