// The stream form the firmware tool finds again: the fixed 10-byte header,
// the plane start code at an even distance of at most 60 from the layer one.
#include "xvid_encraw/Mpeg4Header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "xvid_encraw/FrameRate.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::HasSubstr;

const Bytes kFixed(tools::kMpeg4FixedHeader.begin(), tools::kMpeg4FixedHeader.end());
const Bytes kObject = {0x00, 0x00, 0x01, 0x00};
const Bytes kLayer = {0x00, 0x00, 0x01, 0x20};
const Bytes kPlane = {0x00, 0x00, 0x01, 0xB6};
const Bytes kPicture = {0x10, 0x60, 0xCF, 0x84, 0x00, 0x00, 0x01, 0xB6, 0x55};  // with a later plane start code

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Layer header bytes after the layer start code, chosen to hold no start code.
Bytes LayerBody(std::size_t size) { return Bytes(size, 0x86); }

std::string Normalise(const Bytes& in, Bytes& out) {
  try {
    out = tools::NormaliseMpeg4Stream(in);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(Mpeg4Header, EvenDistanceAndFixedHeaderStayAsTheyAre) {
  const Bytes in = Cat({kFixed, kObject, kLayer, LayerBody(24), kPlane, kPicture});  // distance 28
  Bytes out;
  ASSERT_EQ(Normalise(in, out), "");
  EXPECT_EQ(out, in);
}

TEST(Mpeg4Header, OddDistanceGetsOneZeroBeforeThePlane) {
  const Bytes in = Cat({kFixed, kObject, kLayer, LayerBody(23), kPlane, kPicture});  // distance 27
  Bytes out;
  ASSERT_EQ(Normalise(in, out), "");
  EXPECT_EQ(out, Cat({kFixed, kObject, kLayer, LayerBody(23), {0x00}, kPlane, kPicture}));
}

TEST(Mpeg4Header, OtherHeaderIsReplacedAndTheRestKept) {
  // Simple profile sequence header, a visual object with identifier and
  // priority, and user data before the video object.
  const Bytes other = {0x00, 0x00, 0x01, 0xB0, 0x03, 0x00, 0x00, 0x01, 0xB5, 0x89, 0x13,
                       0x00, 0x00, 0x01, 0xB2, 'a',  'b'};
  const Bytes rest = Cat({kObject, kLayer, LayerBody(20), kPlane, kPicture});
  Bytes out;
  ASSERT_EQ(Normalise(Cat({other, rest}), out), "");
  EXPECT_EQ(out, Cat({kFixed, rest}));
}

TEST(Mpeg4Header, StreamWithoutHeaderGetsOne) {
  const Bytes rest = Cat({kObject, kLayer, LayerBody(10), kPlane, kPicture});
  Bytes out;
  ASSERT_EQ(Normalise(rest, out), "");
  EXPECT_EQ(out, Cat({kFixed, rest}));
  EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 14), kObject);
}

struct DistanceCase {
  std::size_t body;  // layer header bytes after the start code
  bool fits;
  friend std::ostream& operator<<(std::ostream& out, const DistanceCase& c) { return out << "distance " << c.body + 4; }
};

class Mpeg4HeaderDistance : public ::testing::TestWithParam<DistanceCase> {};

// The reader holds 64 bytes from the layer start code through the plane start
// code's last byte: a plane start code may begin at most 60 bytes in.
TEST_P(Mpeg4HeaderDistance, PlaneStartCodeMustFitTheReadersBuffer) {
  Bytes out;
  const std::string error = Normalise(Cat({kFixed, kObject, kLayer, LayerBody(GetParam().body), kPlane, kPicture}), out);
  if (GetParam().fits) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_THAT(error, HasSubstr("at most 60"));
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, Mpeg4HeaderDistance,
                         ::testing::Values(DistanceCase{2, true}, DistanceCase{55, true},  // 59 + 1 zero = 60
                                           DistanceCase{56, true}, DistanceCase{57, false},  // 61 + 1 zero = 62
                                           DistanceCase{58, false}));

struct MissingCase {
  const char* name;
  Bytes stream;
  const char* message;
  friend std::ostream& operator<<(std::ostream& out, const MissingCase& c) { return out << c.name; }
};

class Mpeg4HeaderMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(Mpeg4HeaderMissing, NamesTheMissingStartCode) {
  Bytes out;
  EXPECT_THAT(Normalise(GetParam().stream, out), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Mpeg4HeaderMissing,
    ::testing::Values(MissingCase{"no_object", Cat({kFixed, kLayer, LayerBody(4), kPlane}), "00 00 01 00"},
                      MissingCase{"no_layer", Cat({kFixed, kObject, LayerBody(4), kPlane}), "00 00 01 2x"},
                      // A plane start code before the layer does not count.
                      MissingCase{"no_plane_after_layer", Cat({kFixed, kObject, kPlane, kLayer, LayerBody(4)}),
                                  "00 00 01 B6"},
                      MissingCase{"empty", {}, "00 00 01 00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RateCase {
  double fps;
  int increment;
  int resolution;
};

TEST(FrameRate, WholeAndNtscRates) {
  for (const RateCase& c : {RateCase{25, 1, 25}, RateCase{30, 1, 30}, RateCase{29.97, 1001, 30000},
                            RateCase{23.976, 1001, 24000}, RateCase{59.94, 1001, 60000}}) {
    const tools::TimeBase t = tools::TimeBaseOf(c.fps);
    EXPECT_EQ(t.increment, c.increment) << c.fps;
    EXPECT_EQ(t.resolution, c.resolution) << c.fps;
  }
}

TEST(FrameRate, RefusesOtherRates) {
  for (double fps : {0.0, -25.0, 12.3, 121.0, 29.5}) EXPECT_THROW(tools::TimeBaseOf(fps), std::invalid_argument) << fps;
}

}  // namespace
