#include "firmware/ReferenceLocator.h"

#include <algorithm>
#include <cstdint>

#include "firmware/ByteSearch.h"
#include "firmware/FarPointer.h"
#include "firmware/ReferenceRecord.h"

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

// The pointer the record holds to a sector table found at f, in the form
// the firmware uses for a table in its region or relative to page `page`.
uint32_t RecordTarget(const FirmwareState& state, uint32_t f, uint32_t page) {
  return InRegion(f, state) ? RegionPointer(f, state) : FlashPointer(f, page, state.FlashSegmentBase);
}

// The table searches of LocateReference, all in one pass: the first entry
// word `value` at even offsets from `from`, up to size - 10 (the word at
// `from` is read whatever that bound says). An optional search is answered
// only as far as the pass goes for the others; `complete` tells whether the
// pass went to the end.
struct TableSearch {
  uint32_t value;
  int64_t from;
  bool required = true;
};

struct TablesFound {
  std::vector<std::optional<int64_t>> found;
  bool complete = true;
};

TablesFound FindTables(const FirmwareImage& image, const std::vector<TableSearch>& searches) {
  const int64_t last = image.size() - 10;
  TablesFound out;
  out.found.resize(searches.size());
  std::vector<WordQuery> shared;
  std::vector<size_t> shared_index;
  for (size_t k = 0; k < searches.size(); ++k) {
    const TableSearch& s = searches[k];
    image.Need(s.from, 4);
    if (s.from > last) {
      if (image.U32(s.from) == s.value) out.found[k] = s.from;
    } else {
      shared.push_back({s.value, s.from, std::nullopt, s.required});
      shared_index.push_back(k);
    }
  }
  out.complete = FindWordsEven(image.data(), last, shared);
  for (size_t j = 0; j < shared.size(); ++j) out.found[shared_index[j]] = shared[j].hit;
  return out;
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
  return ScanForRecord(image, end, SectorCountFor(start, end), RecordTarget(state, f, page));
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
  return FindRewrittenRecord(state, image, first_byte, end, f, RecordTarget(state, f, page));
}

std::vector<uint32_t> LocateReferences(const FirmwareState& state, const FirmwareImage& image,
                                       std::span<const ReferenceQuery> queries) {
  const size_t n = queries.size();
  std::vector<uint32_t> records(n, 0);
  auto first_byte = [&](size_t k) { return queries[k].start - static_cast<uint32_t>(queries[k].gap); };
  auto table_from = [&](size_t k) { return int64_t{queries[k].end} & ~int64_t{1}; };
  auto previous_table = [&](size_t k) -> TableSearch {
    return {FlashPointer(first_byte(k), *queries[k].previous_page_base / 256u, state.FlashSegmentBase),
            table_from(k), false};
  };

  // One pass for every table: each picture's own page, which every picture
  // needs, and the previous picture's page, which only a picture without a
  // record so found needs; that one is looked for along the way and the pass
  // ends once every picture's own table is found.
  std::vector<TableSearch> searches;
  for (size_t k = 0; k < n; ++k)
    searches.push_back({FlashPointer(first_byte(k), first_byte(k) / 256u, state.FlashSegmentBase), table_from(k)});
  std::vector<size_t> previous_of(n, SIZE_MAX);
  for (size_t k = 0; k < n; ++k) {
    if (!queries[k].previous_page_base) continue;
    previous_of[k] = searches.size();
    searches.push_back(previous_table(k));
  }
  const TablesFound tables = FindTables(image, searches);

  for (size_t k = 0; k < n; ++k) {
    if (!tables.found[k]) continue;
    const uint32_t f = static_cast<uint32_t>(*tables.found[k]);
    records[k] = ScanForRecord(image, queries[k].end, SectorCountFor(queries[k].start, queries[k].end),
                               RecordTarget(state, f, first_byte(k) / 256u));
  }

  for (size_t k = 0; k < n; ++k) {
    if (records[k] != 0 || previous_of[k] == SIZE_MAX) continue;
    std::optional<int64_t> table = tables.found[previous_of[k]];
    // Own table found but no record behind it: the pass may have ended
    // before the other table; it gets a search of its own (rare).
    if (!table && !tables.complete) {
      TableSearch alone = previous_table(k);
      alone.required = true;
      table = FindTables(image, {alone}).found[0];
    }
    if (!table) continue;
    const uint32_t f = static_cast<uint32_t>(*table);
    records[k] = ScanForRecord(image, queries[k].end, SectorCountFor(queries[k].start, queries[k].end),
                               RecordTarget(state, f, *queries[k].previous_page_base / 256u));
  }

  // A rewritten picture's record: its table is the one of the pass (the
  // same word searched over the same offsets), so no pass of its own.
  for (size_t k = 0; k < n; ++k) {
    if (records[k] != 0 || !tables.found[k] || table_from(k) + 10 > image.size()) continue;
    const uint32_t f = static_cast<uint32_t>(*tables.found[k]);
    records[k] = FindRewrittenRecord(state, image, first_byte(k), queries[k].end, f,
                                     RecordTarget(state, f, first_byte(k) / 256u));
  }
  return records;
}

}  // namespace mirvane
