/*
 * Turns the bytes of a BMP file into three separate colour planes with rows from the top.
 * ReadLayout checks the headers and reduces both header kinds to one Layout, which the pixel
 * decoders rely on without checking its offsets again. DecodeBmp then sizes the planes and picks
 * the uncompressed or the run-length decoder. Both store pixels through Writer, which handles row
 * order and palette lookup, so the decoders deal only with the packing of the data. Data that ends
 * too soon is reported by CutShort, which throws.
 */
#include "pvw32con/BmpPicture.h"

#include "common/ScalerSlack.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tools {
namespace {

constexpr std::size_t kFileHeader = 14;
constexpr uint32_t kUncompressed = 0, kRunLength8 = 1;

// Reads without a bounds check, so the caller must know that four bytes exist at `at`. The casts
// come before the shifts because a byte of 128 or more shifted by 24 would not fit an int.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

int Le16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// Once ReadLayout returns it, the whole palette lies inside the data and pixels_at is at most the
// data's size. A palette_size of 0 then means that pixels hold colours directly.
struct Layout {
  int width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kUncompressed;
  std::size_t palette_at = 0, palette_entry = 4, palette_size = 0;
  std::size_t pixels_at = 0;
};

[[noreturn]] void CutShort(const std::string& path) {
  throw std::runtime_error(path + ": the BMP data ends before its last row (the file is cut short)");
}

Layout ReadLayout(const std::vector<uint8_t>& b, const std::string& path) {
  Layout l;
  if (b.size() < kFileHeader + 4) CutShort(path);
  const uint32_t info_size = Le32(b, kFileHeader);
  const bool core = info_size == 12;
  // The size field must be known to exist before it is read, and the header it announces before
  // its fields are. With at least 40 bytes, the last field used, at offset 32, is covered.
  if ((!core && info_size < 40) || b.size() < kFileHeader + info_size) CutShort(path);
  if (core) {
    l.width = Le16(b, kFileHeader + 4);
    l.height = Le16(b, kFileHeader + 6);
    l.bits = Le16(b, kFileHeader + 10);
    l.palette_entry = 3;
  } else {
    const auto width = static_cast<int32_t>(Le32(b, kFileHeader + 4));
    const auto height = static_cast<int32_t>(Le32(b, kFileHeader + 8));
    // The caller has checked both magnitudes against the work limits.
    l.width = std::abs(width);
    l.height = std::abs(height);
    l.top_down = height < 0;
    l.bits = Le16(b, kFileHeader + 14);
    l.compression = Le32(b, kFileHeader + 16);
    l.palette_size = Le32(b, kFileHeader + 32);
  }
  const bool palette = l.bits == 1 || l.bits == 4 || l.bits == 8;
  const bool read = (l.compression == kUncompressed && (palette || l.bits == 24 || l.bits == 32)) ||
                    (l.compression == kRunLength8 && l.bits == 8);
  if (!read)
    throw std::runtime_error(path + ": a BMP of " + std::to_string(l.bits) + " bits a pixel with compression " +
                             std::to_string(l.compression) +
                             " is not read by the converter (it reads uncompressed 24- and 32-bit BMPs and palette"
                             " BMPs of 1, 4 or 8 bits, the 8-bit ones also run-length coded)");
  if (palette) {
    const std::size_t full = std::size_t{1} << l.bits;
    // Zero means the full palette; more entries than indices can reach are never used.
    l.palette_size = l.palette_size == 0 ? full : std::min(l.palette_size, full);
    l.palette_at = kFileHeader + info_size;
    // The subtraction cannot wrap: the data was found above to reach at least the end of the
    // information header, where the palette starts.
    if (b.size() - l.palette_at < l.palette_size * l.palette_entry) CutShort(path);
  } else {
    l.palette_size = 0;
  }
  l.pixels_at = Le32(b, 10);
  if (l.pixels_at > b.size()) CutShort(path);
  return l;
}

class Writer {
 public:
  Writer(RgbPlanes& out, const Layout& l, const std::vector<uint8_t>& b, const std::string& path)
      : out_(out), l_(l), b_(b), path_(path) {}

  // The plane row of the `stored`-th row of the file.
  std::size_t RowStart(int stored) const {
    // In a bottom-up file of height 3, stored row 0 is picture row 2 and stored row 2 is picture
    // row 0.
    const int row = l_.top_down ? stored : l_.height - 1 - stored;
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(l_.width);
  }
  void Put(std::size_t at, uint8_t red, uint8_t green, uint8_t blue) {
    out_.r[at] = red;
    out_.g[at] = green;
    out_.b[at] = blue;
  }
  void PutIndex(std::size_t at, unsigned index) {
    // A palette may hold fewer colours than the bits can address, such as 200 with 8-bit pixels.
    // This check also keeps the lookup below inside the palette bytes that ReadLayout verified.
    if (index >= l_.palette_size)
      throw std::runtime_error(path_ + ": the BMP's colour index " + std::to_string(index) +
                               " lies beyond its palette of " + std::to_string(l_.palette_size) + " colours");
    const std::size_t entry = l_.palette_at + index * l_.palette_entry;
    // A palette entry stores blue, green, red; a fourth byte, if present, is ignored.
    Put(at, b_[entry + 2], b_[entry + 1], b_[entry]);
  }

 private:
  RgbPlanes& out_;
  const Layout& l_;
  const std::vector<uint8_t>& b_;
  const std::string& path_;
};

void DecodeUncompressed(const std::vector<uint8_t>& b, const Layout& l, Writer& put, const std::string& path) {
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  const std::size_t stride = (static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.bits) + 31) / 32 * 4;
  // Counts the complete rows available, the last one's padding included, so the loop below needs
  // no checks of its own.
  if ((b.size() - l.pixels_at) / stride < static_cast<std::size_t>(l.height)) CutShort(path);
  for (int stored = 0; stored < l.height; ++stored) {
    const uint8_t* row = b.data() + l.pixels_at + static_cast<std::size_t>(stored) * stride;
    const std::size_t at = put.RowStart(stored);
    for (int x = 0; x < l.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      switch (l.bits) {
        case 24:
          put.Put(at + ux, row[ux * 3 + 2], row[ux * 3 + 1], row[ux * 3]);
          break;
        case 32:
          put.Put(at + ux, row[ux * 4 + 2], row[ux * 4 + 1], row[ux * 4]);
          break;
        case 8:
          put.PutIndex(at + ux, row[ux]);
          break;
        case 4:
          // The left pixel of a pair is in the high half: a byte 0x3A gives index 3, then 10.
          put.PutIndex(at + ux, (row[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0x0F);
          break;
        default:  // 1
          // The leftmost of eight pixels is the top bit.
          put.PutIndex(at + ux, (row[ux / 8] >> (7 - ux % 8)) & 1);
          break;
      }
    }
  }
}

// Run-length coded 8-bit pixels: pairs of a count and an index, or an escape
// (a zero count) ending the row, the picture, skipping ahead or starting a
// run of literal indices padded to an even length. Pixels the data skips
// keep colour index 0; runs past the row's end are cut there.
void DecodeRunLength(const std::vector<uint8_t>& b, const Layout& l, Writer& put, const std::string& path) {
  std::size_t p = l.pixels_at;
  int x = 0, stored = 0;
  // x advances even when nothing is stored, so a literal run past the row's end is consumed
  // without spilling into the next row.
  const auto put_at = [&](unsigned index) {
    if (x < l.width && stored < l.height) put.PutIndex(put.RowStart(stored) + static_cast<std::size_t>(x), index);
    ++x;
  };
  for (;;) {
    // p never exceeds the data's size, which keeps this subtraction and the ones below from
    // wrapping.
    if (b.size() - p < 2) CutShort(path);
    const unsigned count = b[p], value = b[p + 1];
    p += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count && x < l.width; ++k) put_at(value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++stored;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (b.size() - p < 2) CutShort(path);
      // Both offsets are unsigned, so a skip only moves right and onward in file order; unlike a
      // row end, it keeps the column.
      x += b[p];
      stored += b[p + 1];
      p += 2;
    } else {
      if (b.size() - p < value) CutShort(path);
      for (unsigned k = 0; k < value; ++k) put_at(b[p + k]);
      // Three literal indices occupy four bytes. The minimum keeps p within the data when the
      // final padding byte is absent; the next read then reports the file as cut short.
      p += std::min<std::size_t>(value + (value & 1), b.size() - p);
    }
    // Past the last row nothing more lands on the picture.
    if (stored >= l.height) return;
  }
}

}  // namespace

RgbPlanes DecodeBmp(const std::vector<uint8_t>& bytes, const std::string& path) {
  const Layout l = ReadLayout(bytes, path);
  RgbPlanes out;
  out.width = l.width;
  out.height = l.height;
  const std::size_t pixels = static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height);
  // Writer keeps references, not plane pointers, so the planes can still be sized after it is
  // made.
  Writer put(out, l, bytes, path);
  if (l.compression == kRunLength8) {
    // Skipped pixels are colour 0.
    const std::size_t entry = l.palette_at;
    // Entry 0 can be read directly because ReadLayout leaves every palette picture at least one
    // verified colour.
    out.r.assign(WithScalerSlack<uint8_t>(pixels), bytes[entry + 2]);
    out.g.assign(WithScalerSlack<uint8_t>(pixels), bytes[entry + 1]);
    out.b.assign(WithScalerSlack<uint8_t>(pixels), bytes[entry]);
    DecodeRunLength(bytes, l, put, path);
  } else {
    // No background colour is needed here, as the uncompressed decoder writes every pixel.
    out.r.resize(WithScalerSlack<uint8_t>(pixels));
    out.g.resize(WithScalerSlack<uint8_t>(pixels));
    out.b.resize(WithScalerSlack<uint8_t>(pixels));
    DecodeUncompressed(bytes, l, put, path);
  }
  return out;
}

}  // namespace tools
