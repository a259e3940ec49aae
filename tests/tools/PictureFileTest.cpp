// What the converter reads of a picture file before any decoder sees it: all
// of its bytes, and the size its header declares.
#include "pvw32con/PictureFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FirmwareComposer.h"
#include "support/TempDir.h"

namespace tools {
namespace {

using mirvane::test::Bytes;
using mirvane::test::ReadTestData;
using mirvane::test::TempDir;

TEST(ReadPictureFile, AllBytesOrAnErrorNamingTheFile) {
  TempDir dir;
  const Bytes photo = ReadTestData("photo_640x480.jpg");
  // The limit is inclusive: a file of exactly max_bytes bytes is read whole.
  EXPECT_EQ(ReadPictureFile(dir.Write("p.jpg", photo), photo.size()), photo);
  EXPECT_THAT(ReadPictureFile(dir.Write("empty", {}), 0), ::testing::IsEmpty());
  // The second case sets the limit one byte below the photo's size, the smallest excess there is.
  // Its text says 0 MiB because the limit is below one whole MiB.
  const struct {
    std::string path;
    uint64_t max_bytes;
    std::string message;
  } failures[] = {
      {dir.File("missing.jpg"), 1u << 20, dir.File("missing.jpg") + ": cannot read the picture: "},
      {dir.File("p.jpg"), photo.size() - 1, dir.File("p.jpg") + ": the file is larger than 0 MiB"},
  };
  for (const auto& f : failures) {
    try {
      ReadPictureFile(f.path, f.max_bytes);
      // Reached only when the call returns, so a missing error is recorded and the loop goes on.
      ADD_FAILURE() << "no error for " << f.path;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(f.message));
    }
  }
}

// A frame header of `marker` declaring width x height, after an APP0 segment.
Bytes JpegHead(uint8_t marker, int width, int height) {
  // Lengths count their own two bytes: 4 for APP0, 0x0B = 11 for the frame header with its
  // precision, height, width and one component. Sizes are big-endian with the height first, so 300
  // x 200 gives 00 C8 01 2C.
  return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF,  // fill byte before the marker
          0xFF, marker, 0x00, 0x0B, 0x08, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
          static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 0x01, 0x01, 0x11, 0x00};
}

TEST(JpegFrameSize, TheSizeOfTheFirstFrameHeader) {
  const Bytes photo = ReadTestData("photo_640x480.jpg");
  const Bytes progressive = ReadTestData("photo_progressive.jpg");
  // 0xC4 lies among the codes of the frame markers, so a plain range test from 0xC0 would take
  // this table for a frame.
  Bytes huffman_first = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x05, 0x00, 0x00, 0x00};  // DHT is no frame
  // This head has 23 bytes. The case that drops the last six keeps the height but loses both bytes
  // of the width.
  const Bytes frame = JpegHead(0xC0, 300, 200);
  huffman_first.insert(huffman_first.end(), frame.begin() + 2, frame.end());
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"baseline", photo, {{640, 480}}},
      {"progressive", progressive, {{640, 480}}},
      {"16384 x 16384", JpegHead(0xC0, 16384, 16384), {{16384, 16384}}},
      {"65535 wide, lossless frame", JpegHead(0xC3, 65535, 2), {{65535, 2}}},
      {"after a Huffman table", huffman_first, {{300, 200}}},
      {"frame header cut short", Bytes(frame.begin(), frame.end() - 6), std::nullopt},
      {"scan before any frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, std::nullopt},
      {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto size = JpegFrameSize(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), *c.size) << c.name;
    }
  }
}

// A BMP file header and an information header of `info_size` bytes.
Bytes BmpHead(uint32_t info_size, int32_t width, int32_t height) {
  Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto le = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le(info_size, 4);
  // The 12-byte header has 16-bit sizes, the other forms here 32-bit ones. A height of -576 is
  // written as its two's complement, 0xFFFFFDC0.
  if (info_size == 12) {
    le(static_cast<uint32_t>(width), 2);
    le(static_cast<uint32_t>(height), 2);
  } else {
    le(static_cast<uint32_t>(width), 4);
    le(static_cast<uint32_t>(height), 4);
  }
  b.resize(14 + info_size, 0);
  return b;
}

TEST(BmpSize, TheSizeOfEveryHeaderForm) {
  // INT32_MIN has no positive counterpart in an int, so its magnitude is expected to stop at
  // INT32_MAX.
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {"Windows header", BmpHead(40, 720, 576), {{720, 576}}},
      {"top-down rows", BmpHead(40, 720, -576), {{720, 576}}},
      {"version 5 header", BmpHead(124, 16385, 3), {{16385, 3}}},
      {"OS/2 header", BmpHead(12, 640, 480), {{640, 480}}},
      {"most negative height", BmpHead(40, 1, INT32_MIN), {{1, INT32_MAX}}},
      {"cut short", Bytes(20, 'B'), std::nullopt},
      {"unknown header size", BmpHead(20, 1, 1), std::nullopt},
      {"not a BMP", {0xFF, 0xD8, 0xFF, 0xE0}, std::nullopt},
  };
  // Index 5 is the "cut short" case and must follow it if the table changes. With 'M' as second
  // byte the signature matches, so the refusal has to come from what stands behind it.
  cases[5].bytes[1] = 'M';
  for (const Case& c : cases) {
    const auto size = BmpSize(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), *c.size) << c.name;
    }
  }
}

}  // namespace
}  // namespace tools
