// The preview's picture from TGA files of the depths and orientations the
// decoder may write.

#include "export/TgaPreview.h"

#include "export/TgaHeader.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/ExportFixtures.h"

namespace mirvane {
namespace {

using test::Bytes;

// A 3 x 2 picture, top row dark and bottom row light, every pixel distinct:
// top-down, left to right, B G R.
const Bytes kTop = {10, 20, 30, 11, 21, 31, 12, 22, 32};
const Bytes kBottom = {200, 210, 220, 201, 211, 221, 202, 212, 222};

// The rows in file order, with an alpha byte per pixel when depth is 32.
Bytes FileRows(const std::vector<Bytes>& rows, int depth) {
  Bytes out;
  for (const Bytes& row : rows) {
    for (size_t p = 0; p < row.size(); p += 3) {
      out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(p),
                 row.begin() + static_cast<std::ptrdiff_t>(p + 3));
      if (depth == 32) out.push_back(static_cast<uint8_t>(0x80 + p));
    }
  }
  return out;
}

TEST(TgaPreviewTest, RowsTopDownInBgrWhateverTheFileLayout) {
  Bytes expected = kTop;
  expected.insert(expected.end(), kBottom.begin(), kBottom.end());
  struct Case {
    int depth;
    bool top_down;
  } cases[] = {{24, false}, {24, true}, {32, false}, {32, true}};
  test::TempDir dir;
  for (const Case& c : cases) {
    const auto rows = c.top_down ? std::vector<Bytes>{kTop, kBottom} : std::vector<Bytes>{kBottom, kTop};
    const std::string path = dir.Write("p.tga", test::TgaFile(3, 2, c.depth, c.top_down, FileRows(rows, c.depth)));
    const auto picture = LoadTgaPreview(path, 7);
    ASSERT_TRUE(picture) << c.depth << (c.top_down ? " top-down" : " bottom-up");
    EXPECT_EQ(picture->bgr, expected) << c.depth << (c.top_down ? " top-down" : " bottom-up");
    EXPECT_EQ(picture->caption, "BackGround #7  3x2");
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->outer_width, 3);
    EXPECT_EQ(picture->outer_height, 26);
  }
}

TEST(TgaPreviewTest, GreyPictureGivesEqualChannels) {
  test::TempDir dir;
  const auto picture = LoadTgaPreview(dir.Write("g.tga", test::TgaFile(2, 1, 8, true, {0x10, 0xF0})), 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->bgr, (Bytes{0x10, 0x10, 0x10, 0xF0, 0xF0, 0xF0}));
}

TEST(TgaPreviewTest, NoPictureWhenTheFileIsMissingOrNotAPicture) {
  test::TempDir dir;
  EXPECT_FALSE(LoadTgaPreview(dir.File("missing.tga"), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("empty.tga", {}), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("text.tga", Bytes(40, 'x')), 1));
}

// The 18-byte header of a picture of `type` (2 true-colour, 3 grey, 10 and
// 11 their run-length forms) with nothing after it.
Bytes Header(int width, int height, int depth, int type = 2) {
  Bytes tga(18, 0);
  tga[2] = static_cast<uint8_t>(type);
  tga[12] = static_cast<uint8_t>(width);
  tga[13] = static_cast<uint8_t>(width >> 8);
  tga[14] = static_cast<uint8_t>(height);
  tga[15] = static_cast<uint8_t>(height >> 8);
  tga[16] = static_cast<uint8_t>(depth);
  return tga;
}

Bytes WithTail(Bytes head, size_t extra) {
  head.resize(head.size() + extra, 0x40);
  return head;
}

// Headers that declare gigabytes of pixels and bring none: refused before the
// picture is allocated (with stb_image alone, 805 MB and 2 GB).
TEST(TgaPreviewTest, HugeDeclaredSizeWithoutPixelsIsNoPicture) {
  test::TempDir dir;
  // 16383 x 16383 and 40000 x 17000 (0x9C40 x 0x4268), 24 bits, uncompressed.
  EXPECT_FALSE(LoadTgaPreview(dir.Write("a.tga", Header(16383, 16383, 24)), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("b.tga", Header(40000, 17000, 24)), 1));
}

TEST(TgaPreviewTest, FileShorterThanItsPixelsIsNoPicture) {
  test::TempDir dir;
  const Bytes whole = test::TgaFile(3, 2, 24, false, FileRows({kBottom, kTop}, 24));
  ASSERT_TRUE(LoadTgaPreview(dir.Write("whole.tga", whole), 1));
  EXPECT_FALSE(LoadTgaPreview(dir.Write("short.tga", Bytes(whole.begin(), whole.end() - 1)), 1));
}

// The least file size each kind of header needs, and one byte less.
TEST(TgaHeaderTest, RefusesAFileThatCannotHoldTheDeclaredPixels) {
  struct Case {
    const char* what;
    Bytes header;
    size_t least_size;
  };
  Bytes mapped = Header(4, 2, 8, 1);
  mapped[1] = 1;   // colour map present
  mapped[5] = 4;   // four entries
  mapped[7] = 24;  // of three bytes
  Bytes with_id = Header(2, 2, 32);
  with_id[0] = 5;
  const Case cases[] = {
      {"24 bits", Header(3, 2, 24), 18 + 18},
      {"32 bits with a 5-byte identification", with_id, 18 + 5 + 16},
      {"15 bits take two bytes", Header(3, 1, 15), 18 + 6},
      {"grey", Header(7, 3, 8, 3), 18 + 21},
      {"run-length: one packet of 1 + 3 bytes per 128 pixels", Header(129, 1, 24, 10), 18 + 2 * 4},
      {"run-length grey", Header(4096, 4095, 8, 11), 18 + (4096u * 4095u + 127) / 128 * 2},
      {"colour-mapped: map, then one byte per pixel", mapped, 18 + 12 + 8},
  };
  for (const Case& c : cases) {
    const Bytes least = WithTail(c.header, c.least_size - 18);
    const auto header = CheckTgaHeader(least);
    ASSERT_TRUE(header) << c.what;
    EXPECT_EQ(header->least_file_size, c.least_size) << c.what;
    EXPECT_FALSE(CheckTgaHeader(Bytes(least.begin(), least.end() - 1))) << c.what;
  }
}

// A run-length grey picture of width x height: one mid-grey run packet of
// 128 pixels after another (the last one shorter), 2 bytes each.
Bytes RunLengthGrey(int width, int height) {
  Bytes tga = Header(width, height, 8, 11);
  tga[17] = 0x20;  // top-down
  for (uint64_t left = static_cast<uint64_t>(width) * static_cast<uint64_t>(height); left > 0;) {
    const uint64_t run = std::min<uint64_t>(left, 128);
    tga.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
    tga.push_back(0x80);
    left -= run;
  }
  return tga;
}

// What the reader allocates is bounded by the declared size, not only by the
// file's: a run-length file of 1 MiB can declare 8192 x 8192 pixels (with
// stb_image alone, about 400 MB for its picture and the preview's copy).
TEST(TgaPreviewTest, DeclaredSizeBeyondTheLimitIsNoPicture) {
  test::TempDir dir;
  struct Case {
    const char* what;
    Bytes file;
    bool read;
  } cases[] = {
      {"4096 x 4096 run-length, 256 KiB", RunLengthGrey(4096, 4096), true},
      {"16384 x 1024, as many pixels", RunLengthGrey(16384, 1024), true},
      {"8192 x 8192 run-length, 1 MiB", RunLengthGrey(8192, 8192), false},
      {"4097 x 4096 run-length", RunLengthGrey(4097, 4096), false},
      {"4097 x 4096 uncompressed grey, 16 MiB", WithTail(Header(4097, 4096, 8, 3), 4097u * 4096u), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckTgaHeader(c.file).has_value(), c.read) << c.what;
    const auto picture = LoadTgaPreview(dir.Write("p.tga", c.file), 1);
    ASSERT_EQ(picture.has_value(), c.read) << c.what;
    if (picture) {
      EXPECT_EQ(picture->bgr.size(), 3 * kMaxTgaPixels) << c.what;
      EXPECT_EQ(picture->bgr[picture->bgr.size() / 2], 0x80) << c.what;
    }
  }
}

// Only the kinds and depths of TGA; this also keeps stb_image from reading
// the bytes as another format.
TEST(TgaHeaderTest, RefusesWhatIsNoTgaPicture) {
  Bytes colour_map_kind = WithTail(Header(1, 1, 24), 64);
  colour_map_kind[1] = 2;
  Bytes mapped_true_colour = WithTail(Header(1, 1, 24), 64);
  mapped_true_colour[1] = 1;
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1};
  const Bytes bmp = WithTail({'B', 'M'}, 60);
  const Bytes refused[] = {
      Bytes(17, 0),                        // shorter than a header
      WithTail(Header(0, 5, 24), 64),      // no width
      WithTail(Header(5, 0, 24), 64),      // no height
      WithTail(Header(1, 1, 12), 64),      // no such depth
      WithTail(Header(1, 1, 24, 4), 64),   // no such image type
      WithTail(Header(1, 1, 24, 0), 64),   // no image data
      colour_map_kind, mapped_true_colour, png, bmp,
  };
  for (const Bytes& b : refused) EXPECT_FALSE(CheckTgaHeader(b)) << ::testing::PrintToString(b);
}

}  // namespace
}  // namespace mirvane
