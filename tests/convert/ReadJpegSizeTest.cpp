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
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// A baseline frame header for w x h (length 11: precision, height, width, one component).
Bytes Sof0(uint16_t w, uint16_t h) {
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
  // A progressive frame header (C2) is walked over as a segment; the walk
  // then meets the compressed data and fails.
  EXPECT_FALSE(ReadJpegSize(dir.Write("p.jpg", test::ReadTestData("photo_progressive.jpg"))).Valid);
}

TEST(ReadJpegSize, MarkerWalk) {
  const Bytes sos_then_sof = {0xFF, 0xDA, 0x00, 0x04, 0x12, 0x34};  // start of scan, walked as a segment
  struct Case {
    const char* name;
    Bytes bytes;
    bool valid;
    uint16_t width, height;
  } cases[] = {
      {"baseline after APP0", AfterApp0(Sof0(640, 480)), true, 640, 480},
      {"largest size", AfterApp0(Sof0(65535, 65535)), true, 65535, 65535},
      {"start of scan passed as a segment", AfterApp0(Concat({sos_then_sof, Sof0(352, 288)})), true, 352, 288},
      {"extended frame header is not recognised", AfterApp0(Concat({Bytes{0xFF, 0xC1, 0x00, 0x0B, 8, 1, 0, 1, 0, 1, 1, 0x11, 0}, Sof0(16, 16)})), true, 16, 16},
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

TEST(ReadJpegSize, MissingFileIsAnInputOutputError) {
  test::TempDir dir;
  EXPECT_THROW(ReadJpegSize(dir.File("missing.jpg")), IoError);
}

}  // namespace
}  // namespace mirvane
