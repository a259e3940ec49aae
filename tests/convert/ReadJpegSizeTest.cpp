/*
 * Tests how ReadJpegSize and ReadJpegOrientation walk the segments of a JPEG file. Helpers
 * assemble segments byte by byte, a test writes the result into a temporary directory, and the
 * reader gets the path. The cases keep apart a size that was found, a frame type reported as
 * unsupported, and bytes from which no size can be had. A file that cannot be opened throws for
 * the size but gives the default 1 for the orientation.
 */
#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "convert/ReadJpegSize.h"
#include "support/FirmwareComposer.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;

// SOI, an APP0 segment of length 6, then what the case adds.
Bytes AfterApp0(const Bytes& rest) {
  // The segment length counts its own two bytes: 6 is those two plus the four letters, so the next
  // marker is expected at offset 10, where `rest` begins.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// A baseline frame header for w x h (length 11: precision, height, width, one component).
Bytes Sof0(uint16_t w, uint16_t h) {
  // Height comes before width, high byte first: Sof0(640, 480) writes 01 E0 and then 02 80.
  // Swapping them would go unnoticed in the square cases.
  return {0xFF, 0xC0, 0x00, 0x0B, 0x08, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
          static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0x01, 0x01, 0x11, 0x00};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ReadJpegSize, RealPictures) {
  test::TempDir dir;
  const JpegSize baseline = ReadJpegSize(dir.Write("a.jpg", test::ReadTestData("photo_640x480.jpg")));
  EXPECT_TRUE(baseline.Valid);
  EXPECT_EQ(baseline.Width, 640);
  EXPECT_EQ(baseline.Height, 480);
  // A progressive frame header (C2) gives the size as well.
  const JpegSize progressive = ReadJpegSize(dir.Write("p.jpg", test::ReadTestData("photo_progressive.jpg")));
  EXPECT_TRUE(progressive.Valid);
  EXPECT_FALSE(progressive.Unsupported);
  EXPECT_EQ(progressive.Width, 640);
  EXPECT_EQ(progressive.Height, 480);
  EXPECT_EQ(progressive.Orientation, 1);
}

TEST(ReadJpegSize, MarkerWalk) {
  const Bytes sos_then_sof = {0xFF, 0xDA, 0x00, 0x04, 0x12, 0x34};  // start of scan, walked as a segment
  // Width and height are compared when `valid` is true. The 16x16 header behind the C1 and C2
  // frames would show up as the result if the walk ran past the first frame header. Among the
  // broken lengths, 0x4000 claims 16384 bytes where one byte is left, and 0 does not even cover
  // the length field itself.
  struct Case {
    const char* name;
    Bytes bytes;
    bool valid;
    uint16_t width, height;
  } cases[] = {
      {"baseline after APP0", AfterApp0(Sof0(640, 480)), true, 640, 480},
      {"largest size", AfterApp0(Sof0(65535, 65535)), true, 65535, 65535},
      {"start of scan passed as a segment", AfterApp0(Concat({sos_then_sof, Sof0(352, 288)})), true, 352, 288},
      {"extended frame header", AfterApp0(Concat({Bytes{0xFF, 0xC1, 0x00, 0x0B, 8, 1, 0, 1, 0, 1, 1, 0x11, 0}, Sof0(16, 16)})), true, 256, 256},
      {"progressive frame header", AfterApp0(Concat({Bytes{0xFF, 0xC2, 0x00, 0x0B, 8, 0, 48, 0, 64, 1, 1, 0x11, 0}, Sof0(16, 16)})), true, 64, 48},
      {"a table before the frame header", AfterApp0(Concat({Bytes{0xFF, 0xC4, 0x00, 0x03, 0x00}, Sof0(32, 16)})), true, 32, 16},
      // The marker right after SOI is skipped unexamined, also when it is C0.
      {"frame header right after SOI", Concat({Bytes{0xFF, 0xD8}, Sof0(640, 480), Bytes{0xFF, 0xD9}}), false, 0, 0},
      {"not FF at a marker position", AfterApp0(Concat({Bytes{0x00}, Sof0(640, 480)})), false, 0, 0},
      {"ends inside the frame header", [] { Bytes b = AfterApp0(Sof0(640, 480)); b.resize(b.size() - 5); return b; }(), false, 0, 0},
      {"ends inside a marker", AfterApp0({0xFF}), false, 0, 0},
      {"ends at a length field", AfterApp0({0xFF, 0xE1, 0x00}), false, 0, 0},
      {"segment passes the end", AfterApp0({0xFF, 0xE1, 0x40, 0x00, 0x00}), false, 0, 0},
      {"zero length", AfterApp0({0xFF, 0xE1, 0x00, 0x00}), false, 0, 0},
      {"one byte", {0xFF}, false, 0, 0},
      {"no start of image", Concat({Bytes{0xFF, 0xD9}, Bytes(8, 0), Sof0(1, 1)}), false, 0, 0},
      {"only SOI and a marker", {0xFF, 0xD8, 0xFF, 0xE0}, false, 0, 0},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const JpegSize size = ReadJpegSize(dir.Write("x.jpg", c.bytes));
    EXPECT_EQ(size.Valid, c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(size.Width, c.width) << c.name;
      EXPECT_EQ(size.Height, c.height) << c.name;
    }
  }
}

TEST(ReadJpegSize, LosslessAndArithmeticCodedFramesAreUnsupported) {
  // C4, C8 and CC are left out because they do not start a frame; the marker walk above steps over
  // C4 as a table.
  for (uint8_t marker : {0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
    SCOPED_TRACE(marker);
    Bytes frame = Sof0(640, 480);
    frame[1] = marker;
    test::TempDir dir;
    // The readable 16x16 header that follows must not be used: an unsupported frame ends the
    // search.
    const JpegSize size = ReadJpegSize(dir.Write("x.jpg", AfterApp0(Concat({frame, Sof0(16, 16)}))));
    EXPECT_TRUE(size.Unsupported);
    EXPECT_FALSE(size.Valid);
  }
}

// An APP1 EXIF segment whose IFD0 holds `entries` tags before the
// orientation tag, in the byte order given.
Bytes ExifSegment(uint16_t orientation, bool little_endian, int entries_before = 0) {
  auto u16 = [&](uint16_t v) {
    return little_endian ? Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}
                         : Bytes{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  };
  auto u32 = [&](uint32_t v) {
    return little_endian ? Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                 static_cast<uint8_t>(v >> 24)}
                         : Bytes{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  };
  Bytes tiff = little_endian ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
  // Byte order, 42 and the offset make 8 bytes, so offset 8 puts the IFD straight behind them. The
  // count includes the orientation entry.
  tiff = Concat({tiff, u16(42), u32(8), u16(static_cast<uint16_t>(entries_before + 1))});
  for (int k = 0; k < entries_before; ++k) tiff = Concat({tiff, u16(0x010F), u16(2), u32(4), Bytes{'a', 'b', 'c', 0}});
  // A 16-bit value sits in the first half of the four-byte value field in both byte orders, so the
  // zero padding comes after it. The final 32-bit zero says that no other IFD follows.
  tiff = Concat({tiff, u16(0x0112), u16(3), u32(1), u16(orientation), u16(0), u32(0)});
  const Bytes body = Concat({Bytes{'E', 'x', 'i', 'f', 0, 0}, tiff});
  // With the orientation entry alone the body is 6 + 26 = 32 bytes and the length 34. It is
  // written high byte first even when the TIFF data is little-endian.
  const uint16_t length = static_cast<uint16_t>(body.size() + 2);
  return Concat({Bytes{0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, body});
}

TEST(ReadJpegSize, ExifOrientation) {
  // The size walk skips the marker right after SOI unexamined, but an EXIF segment standing there
  // must still give its orientation. The value 9 lies outside 1 to 8 and falls back to 1, as if
  // there were no tag.
  struct Case {
    const char* name;
    Bytes bytes;
    int orientation;
  } cases[] = {
      {"right after SOI, little-endian", Concat({Bytes{0xFF, 0xD8}, ExifSegment(6, true), Sof0(64, 48)}), 6},
      {"right after SOI, big-endian, after another tag", Concat({Bytes{0xFF, 0xD8}, ExifSegment(8, false, 2), Sof0(64, 48)}), 8},
      {"after APP0", AfterApp0(Concat({ExifSegment(3, true), Sof0(64, 48)})), 3},
      {"out of range", AfterApp0(Concat({ExifSegment(9, true), Sof0(64, 48)})), 1},
      {"none", AfterApp0(Sof0(64, 48)), 1},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("x.jpg", c.bytes);
    const JpegSize size = ReadJpegSize(path);
    EXPECT_TRUE(size.Valid);
    EXPECT_EQ(size.Width, 64);
    EXPECT_EQ(size.Orientation, c.orientation);
    EXPECT_EQ(ReadJpegOrientation(path), c.orientation);
  }
  EXPECT_EQ(ReadJpegOrientation(dir.File("missing.jpg")), 1);
}

TEST(ReadJpegSize, MissingFileIsAnInputOutputError) {
  test::TempDir dir;
  // The exception keeps a file that cannot be opened apart from one that was read but holds no
  // usable size, which returns with Valid false.
  EXPECT_THROW(ReadJpegSize(dir.File("missing.jpg")), IoError);
}

}  // namespace
}  // namespace mirvane
