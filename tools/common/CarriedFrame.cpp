/*
 * Packs a raw 4:2:0 frame into APP9 segments of a JPEG and gets it back out. The writer joins the
 * three planes into one run, cuts it into chunks and puts the same header, apart from the index,
 * before each. The reader walks the segments up to the scan, gathers the chunks in index order and
 * hashes the bytes between them, so that its hash covers what the writer hashed before inserting
 * anything. Both sides share the constants and FrameBytes below, so a change to the layout has to
 * reach both. The reader answers damage with an empty result, while the writer throws on input it
 * cannot carry.
 */
#include "common/CarriedFrame.h"

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/mem.h>
#include <libavutil/murmur3.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tools {
namespace {

constexpr uint8_t kSegmentMarker = 0xE9;  // APP9
constexpr char kIdentifier[] = "Mirvane frame";
// 14 bytes. The NUL takes part in the reader's comparison, so an identifier that merely starts
// with the same text does not match.
constexpr std::size_t kIdentifierSize = sizeof kIdentifier;  // with its NUL
constexpr uint8_t kVersion = 1;
constexpr uint8_t kLayout420 = 1;
constexpr std::size_t kTieSize = 16;
// Identifier, version, layout, width, height, index, count, CRC, tie.
constexpr std::size_t kHeaderSize = kIdentifierSize + 1 + 1 + 2 + 2 + 2 + 2 + 4 + kTieSize;
constexpr std::size_t kMaxPayload = 65533;  // a segment's length field counts itself too
// 65533 - 44 = 65489 bytes of frame per segment. A 720 by 576 frame has 622080 bytes and takes 10
// segments, the last one holding 32679.
constexpr std::size_t kChunkData = kMaxPayload - kHeaderSize;

struct Header {
  uint8_t version = 0, layout = 0;
  uint16_t width = 0, height = 0, index = 0, count = 0;
  uint32_t crc = 0;
  std::array<uint8_t, kTieSize> tie{};

  // Everything but the index: what every chunk of one frame repeats.
  bool SameFrame(const Header& o) const {
    return version == o.version && layout == o.layout && width == o.width && height == o.height &&
           count == o.count && crc == o.crc && tie == o.tie;
  }
};

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
  // The casts come before the shifts because a byte promotes to int, where a first byte of 0x80 or
  // more would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void PutBe16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Chroma sides are rounded up for odd sizes: 5 by 3 gives 15 + 2 * 3 * 2 = 27 bytes.
std::size_t FrameBytes(std::size_t width, std::size_t height) {
  return width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
}

// CRC-32 as zlib computes it, over the three planes in turn.
uint32_t FrameCrc(const uint8_t* data, std::size_t size) {
  // av_crc inverts neither its start value nor its result, so both inversions are done here.
  return av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), UINT32_MAX, data, size) ^ UINT32_MAX;
}

// Running MurmurHash3 over bytes added in order. Where the input is split between Add calls does
// not change the result, which lets the reader hash around the segments. Finish comes once, after
// the last Add.
class Tie {
 public:
  Tie() : context_(av_murmur3_alloc(), [](AVMurMur3* c) { av_free(c); }) {
    if (!context_) throw std::bad_alloc();
    av_murmur3_init(context_.get());
  }
  void Add(const uint8_t* data, std::size_t size) {
    // The library takes an int count on older versions; feed it in pieces.
    while (size > 0) {
      const std::size_t piece = std::min<std::size_t>(size, std::size_t{1} << 30);
      av_murmur3_update(context_.get(), data, static_cast<int>(piece));
      data += piece;
      size -= piece;
    }
  }
  std::array<uint8_t, kTieSize> Finish() {
    std::array<uint8_t, kTieSize> out{};
    av_murmur3_final(context_.get(), out.data());
    return out;
  }

 private:
  std::unique_ptr<AVMurMur3, void (*)(AVMurMur3*)> context_;
};

bool IsFrameHeader(uint8_t marker) {
  // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The caller has already matched the identifier, which is skipped here unchecked. The size test
// keeps all 44 header bytes inside the payload, and h is left untouched when it fails.
bool ParseHeader(const uint8_t* p, std::size_t payload, Header& h) {
  if (payload < kHeaderSize) return false;
  p += kIdentifierSize;
  h.version = p[0];
  h.layout = p[1];
  h.width = Be16(p + 2);
  h.height = Be16(p + 4);
  h.index = Be16(p + 6);
  h.count = Be16(p + 8);
  h.crc = Be32(p + 10);
  std::memcpy(h.tie.data(), p + 14, kTieSize);
  return true;
}

}  // namespace

std::vector<uint8_t> WithCarriedFrame(std::span<const uint8_t> jpeg, const VideoFrame& frame) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::invalid_argument("not a JPEG");
  const auto w = static_cast<std::size_t>(frame.width), h = static_cast<std::size_t>(frame.height);
  const std::size_t size = FrameBytes(w, h);
  // Width and height must fit their 16-bit fields, and so must the chunk count, which a frame
  // within those sides can still exceed. A negative side turns into a huge unsigned value and is
  // refused here too.
  if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || frame.y.size() != w * h ||
      frame.cb.size() != (size - w * h) / 2 || frame.cr.size() != frame.cb.size() ||
      (size + kChunkData - 1) / kChunkData > 0xFFFF)
    throw std::invalid_argument("the frame cannot be carried");
  std::vector<uint8_t> data;
  data.reserve(size);
  for (const auto* plane : {&frame.y, &frame.cb, &frame.cr}) data.insert(data.end(), plane->begin(), plane->end());
  Tie tie;
  tie.Add(jpeg.data(), jpeg.size());
  const std::array<uint8_t, kTieSize> tied = tie.Finish();
  const uint32_t crc = FrameCrc(data.data(), data.size());
  const std::size_t count = (size + kChunkData - 1) / kChunkData;

  // JFIF wants its segment right after the start of image.
  std::size_t at = 2;
  // The length field at offset 4 counts itself, so the segment ends at 4 + length: a length of 16
  // puts the insertion point at 20. The minimum keeps a length running past the end within the
  // buffer.
  if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = std::min(jpeg.size(), 4 + std::size_t{Be16(&jpeg[4])});
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  out.reserve(jpeg.size() + size + count * (kHeaderSize + 4));
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t from = k * kChunkData, part = std::min(kChunkData, size - from);
    out.push_back(0xFF);
    out.push_back(kSegmentMarker);
    // The length counts its own two bytes but not the marker. A full chunk gives 2 + 44 + 65489 =
    // 65535, the most the field can hold.
    PutBe16(out, static_cast<unsigned>(2 + kHeaderSize + part));
    out.insert(out.end(), kIdentifier, kIdentifier + kIdentifierSize);
    out.push_back(kVersion);
    out.push_back(kLayout420);
    PutBe16(out, static_cast<unsigned>(w));
    PutBe16(out, static_cast<unsigned>(h));
    PutBe16(out, static_cast<unsigned>(k));
    PutBe16(out, static_cast<unsigned>(count));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
    out.insert(out.end(), tied.begin(), tied.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
               data.begin() + static_cast<std::ptrdiff_t>(from + part));
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

std::optional<VideoFrame> CarriedFrame(std::span<const uint8_t> b) {
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  Tie tie;
  std::size_t hashed_to = 0;  // the bytes before this are in the tie
  std::optional<Header> first;
  std::size_t chunks = 0;
  std::optional<std::pair<int, int>> jpeg_size;
  std::vector<uint8_t> data;
  std::size_t expected = 0;  // the frame's bytes, by the first chunk's size
  std::size_t p = 2;
  // Each pass handles one marker, with p on its 0xFF byte. The loop leaves by the scan marker or
  // by returning nothing, so a file that ends before its scan carries no frame.
  for (;;) {
    while (p + 1 < b.size() && b[p] == 0xFF && b[p + 1] == 0xFF) ++p;  // fill bytes
    if (p + 2 > b.size() || b[p] != 0xFF) return std::nullopt;
    const uint8_t marker = b[p + 1];
    if (marker == 0xDA) break;  // the scan: every segment of ours stands before it
    if (marker == 0xD8 || marker == 0xD9) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a segment
      p += 2;
      continue;
    }
    if (p + 4 > b.size()) return std::nullopt;
    const std::size_t length = Be16(&b[p + 2]);
    // A length below 2 could not cover the field itself and would make the payload size wrap
    // around.
    if (length < 2 || p + 2 + length > b.size()) return std::nullopt;
    const uint8_t* payload = &b[p + 4];
    const std::size_t payload_size = length - 2;
    const std::size_t end = p + 2 + length;
    if (IsFrameHeader(marker)) {
      // The payload starts with one byte of precision, then height, then width, hence the 5 bytes.
      // A second frame header would leave the picture's size ambiguous.
      if (jpeg_size || payload_size < 5) return std::nullopt;
      jpeg_size = std::pair<int, int>{Be16(payload + 3), Be16(payload + 1)};
    } else if (marker == kSegmentMarker && payload_size >= kIdentifierSize &&
               std::memcmp(payload, kIdentifier, kIdentifierSize) == 0) {
      Header h;
      if (!ParseHeader(payload, payload_size, h) || h.version != kVersion || h.layout != kLayout420) return std::nullopt;
      if (!first) {
        if (h.index != 0 || h.width == 0 || h.height == 0 || h.count == 0) return std::nullopt;
        first = h;
        expected = FrameBytes(h.width, h.height);
        // The frame's bytes are in the file, or it carries none: a header
        // alone never makes it reserve more than the file holds.
        if (expected > b.size()) return std::nullopt;
        data.reserve(expected);
      } else if (!h.SameFrame(*first) || h.index != chunks) {
        // The index must equal the number of chunks taken so far: after chunks 0 and 1 only index
        // 2 is accepted.
        return std::nullopt;  // another frame's, doubled, or out of order
      }
      const std::size_t part = payload_size - kHeaderSize;
      // ParseHeader has ensured that the payload is no shorter than the header, and this test
      // keeps data within expected, so neither subtraction can wrap.
      if (part > expected - data.size()) return std::nullopt;
      data.insert(data.end(), payload + kHeaderSize, payload + payload_size);
      ++chunks;
      // Hashes the stretch since the previous chunk's end, or since the file's start for the first
      // one, and then steps over this segment. Other segments in between are hashed with it.
      tie.Add(b.data() + hashed_to, p - hashed_to);
      hashed_to = end;
    }
    p = end;
  }
  // Missing chunks at the end show only here, since the index test in the loop sees just those
  // that came.
  if (!first || chunks != first->count || !jpeg_size) return std::nullopt;
  const std::size_t w = first->width, h = first->height;
  if (jpeg_size->first != static_cast<int>(w) || jpeg_size->second != static_cast<int>(h) ||
      data.size() != expected || FrameCrc(data.data(), data.size()) != first->crc)
    return std::nullopt;
  // The rest of the file, scan included, completes the hash. It waits until the size and CRC
  // checks have passed.
  tie.Add(b.data() + hashed_to, b.size() - hashed_to);
  if (tie.Finish() != first->tie) return std::nullopt;
  VideoFrame frame;
  frame.width = static_cast<int>(w);
  frame.height = static_cast<int>(h);
  // What remains after luma is two planes of equal size: for 5 by 3, (27 - 15) / 2 = 6 bytes each.
  const std::size_t chroma = (data.size() - w * h) / 2;
  const auto at = [&](std::size_t k) { return data.begin() + static_cast<std::ptrdiff_t>(k); };
  frame.y.assign(at(0), at(w * h));
  frame.cb.assign(at(w * h), at(w * h + chroma));
  frame.cr.assign(at(w * h + chroma), data.end());
  return frame;
}

}  // namespace tools
