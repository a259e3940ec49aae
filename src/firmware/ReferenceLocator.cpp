#include "firmware/ReferenceLocator.h"

#include "firmware/ByteSearch.h"
#include "firmware/FarPointer.h"

namespace mirvane {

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

  // Second scan: the count, then the pointer behind it. A count with the
  // wrong pointer is passed over whole (six bytes).
  int64_t q = end & ~int64_t{3};
  image.Need(q, 2);
  const int64_t last = size - 16;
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

}  // namespace mirvane
