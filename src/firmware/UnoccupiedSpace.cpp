#include "firmware/UnoccupiedSpace.h"

#include "firmware/NumberFormat.h"

namespace mirvane {
namespace {

constexpr uint32_t kErased = 0xFFFFFFFFu;
constexpr uint32_t kMarker0 = 0x00000000u;  // 00 00 00 00
constexpr uint32_t kMarker1 = 0x4C4C554Eu;  // "NULL"
constexpr uint32_t kMarker2 = 0x45484320u;  // " CHE"
constexpr uint32_t kStartupCode = 0x00BED88Eu;  // 8E D8 BE 00

int64_t RoundDown16(int64_t v) { return v & ~int64_t{15}; }

// The first paragraph at or after `from` (a multiple of 16) that the scan
// must look at, or the first multiple of 16 at or past `bound`: one whose
// first word is erased (a run starts) or zero (it may be the region marker).
// A paragraph with any other first word only moves the scan on, so the scan
// goes there directly. Reads only below `bound`.
int64_t NextParagraphToExamine(const uint8_t* data, int64_t from, int64_t bound) {
  int64_t q = from;
  for (; q < bound; q += 16) {
    const uint32_t w0 = FirmwareImage::LoadU32(data + q);
    if (w0 == kErased || w0 == kMarker0) break;
  }
  return q;
}

// The first used (not erased) word of the run at p: words at p + 4, p + 8,
// ..., the first always, the others only below `bound`. Returns its offset,
// or where the run reached the bound.
struct RunEnd {
  int64_t at;
  bool used_word;
};
RunEnd EndOfRun(const FirmwareImage& image, int64_t p, int64_t bound) {
  int64_t x = p + 4;
  if (image.U32(x) != kErased) return {x, true};
  const uint8_t* data = image.data();
  for (x += 4; x < bound; x += 4)
    if (FirmwareImage::LoadU32(data + x) != kErased) return {x, true};
  return {x, false};
}

}  // namespace

void FindUnoccupiedSpace(FirmwareState& state, Listener& listener, const FirmwareImage& image) {
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  listener.Log("Search of unoccupied space in the flash...");
  state.FreeSpaceSize = 0;
  int64_t marker = 0;
  int64_t p = 0;
  int64_t n = 0;  // step of the last pass; decides whether an area is kept

  if (static_cast<uint16_t>(state.FirstWord) == 0xA1FA) {
    const int64_t bound = image.size() - 128;
    do {
      p = RoundDown16(p + n);
      n = 0;
      // All three words are read, marker or not.
      const uint32_t w0 = image.U32(p), w1 = image.U32(p + 4), w2 = image.U32(p + 8);
      if (w0 == kMarker0 && w1 == kMarker1 && w2 == kMarker2) marker = p;
      if (w0 != kErased) {
        p = NextParagraphToExamine(image.data(), p + 16, bound);
        continue;
      }
      const int64_t run_start = p;
      const RunEnd end = EndOfRun(image, p, bound);
      int64_t run_length;
      if (end.used_word) {
        n = end.at + 4 - p;
        run_length = n - 4;
        // A used word that does not start a paragraph: the next pass
        // starts at the paragraph after the one holding it.
        if ((p + n) % 16 != 4) p += 16;
      } else {
        n = end.at - p;
        run_length = n;
      }
      if (run_length > state.FreeSpaceSize) {
        state.FreeSpaceSize = static_cast<int32_t>(run_length);
        state.FreeSpaceAddr = static_cast<uint32_t>(run_start);
      }
    } while (p + n < bound);
  }

  if (n <= 256) {
    state.FreeSpaceSize = 0;
    state.FreeSpaceAddr = 0;
  } else {
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    listener.Log("Unoccupied space found at 0x" + Hex8(state.FreeSpaceAddr) + ", " +
                     KiloBytes(state.FreeSpaceSize) + "kB");
  }

  if (marker == 0) return;  // addressing values stay those of an earlier firmware
  state.RegionPage = static_cast<uint16_t>(marker / 256);
  for (int64_t b = 256; b <= 511; ++b) {
    if (image.U32(b) == kStartupCode) {
      state.RegionSegment = image.U16(b - 7);
      state.FlashSegmentBase = 0x4000;
      state.RegionLength = image.U16(b + 9);
      return;
    }
  }
  state.FreeSpaceSize = 0;
  state.FreeSpaceAddr = 0;
}

}  // namespace mirvane
