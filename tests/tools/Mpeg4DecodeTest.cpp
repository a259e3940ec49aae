// mpeg4decode -b IN -f -r -o2 BASE: the first picture of the MPEG-4 stream
// IN as BASE.tga, written as mpeg2decode writes its pictures, or no file and
// a non-zero status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "common/Tga.h"
#include "mpeg4decode/Mpeg4FirstPicture.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string DataFile(const std::string& name) { return std::string(MIRVANE_TEST_DATA) + "/" + name; }

ProgramResult Decode(const std::string& input, const std::string& base) {
  return RunProgram(MPEG4DECODE_PROGRAM, {"-b", input, "-f", "-r", "-o2", base});
}

struct StreamCase {
  const char* file;
  int width;
  int height;
  friend std::ostream& operator<<(std::ostream& out, const StreamCase& c) { return out << c.file; }
};

class Mpeg4DecodeStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Mpeg4DecodeStreams, WritesTheFirstPictureAsMpeg2DecodeWouldAndResemblesFfmpeg) {
  const StreamCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File("a dir"));
  const std::string base = dir.File("a dir/picture");  // spaces, and no extension of its own
  const auto run = Decode(DataFile(c.file), base);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(DirectoryEntries(dir.File("a dir")), ElementsAre("picture.tga"));  // no temporary left over
  const auto tga = ReadBytes(base + ".tga");
  ASSERT_TRUE(tga);

  // ffmpeg's decode, rows from the top.
  const auto reference = FfmpegDecode(DataFile(c.file), "bgr24");
  const std::size_t row = static_cast<std::size_t>(c.width) * 3;
  ASSERT_EQ(reference.size(), row * c.height);
  // The file is byte for byte the TGA writer's file of a picture that close
  // to ffmpeg's: the header, the size and the bottom-up rows of mpeg2decode.
  const auto picture = tools::DecodeFirstMpeg4Picture(*ReadBytes(DataFile(c.file)));
  ASSERT_TRUE(picture);
  ASSERT_EQ(std::make_pair(picture->width, picture->height), std::make_pair(c.width, c.height));
  EXPECT_EQ(*tga, tools::EncodeTga(picture->View()));
  EXPECT_GE(Psnr(picture->bgr, reference), 45.0);
  // And the same read back from the file, turned the right way up.
  ASSERT_EQ(tga->size(), 18 + row * c.height);
  EXPECT_EQ((*tga)[2], 2);
  EXPECT_EQ((*tga)[16], 24);
  EXPECT_EQ((*tga)[17] & 0x20, 0);
  std::vector<uint8_t> top_down;
  for (int y = c.height - 1; y >= 0; --y) {
    const auto from = tga->begin() + 18 + static_cast<std::ptrdiff_t>(row * y);
    top_down.insert(top_down.end(), from, from + static_cast<std::ptrdiff_t>(row));
  }
  EXPECT_EQ(top_down, picture->bgr);
}

INSTANTIATE_TEST_SUITE_P(TestData, Mpeg4DecodeStreams,
                         ::testing::Values(StreamCase{"pal_720x576.m4v", 720, 576},
                                           StreamCase{"ntsc_720x480.m4v", 720, 480}));

std::vector<uint8_t> Part(const std::string& file, std::size_t from, std::size_t to) {
  const auto bytes = *ReadBytes(DataFile(file));
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size())));
}

// The layer header alone gives the size: the stream from the layer start code
// on (no sequence or object header) decodes to the same picture.
TEST(Mpeg4Decode, StreamFromTheLayerHeaderOnDecodesTheSame) {
  TempDir dir;
  dir.Write("layer.m4v", Part("pal_720x576.m4v", 14, SIZE_MAX));
  ASSERT_EQ(Decode(dir.File("layer.m4v"), dir.File("layer")).status, 0);
  ASSERT_EQ(Decode(DataFile("pal_720x576.m4v"), dir.File("whole")).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("layer.tga")), ReadBytes(dir.File("whole.tga")));
}

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
  friend std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.name; }
};

std::vector<uint8_t> Garbage() {
  std::vector<uint8_t> bytes(5000);
  uint32_t x = 11;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// A layer header whose 13-bit width and height fields (set by the test)
// stand where xvid's encoder puts them in pal_720x576.m4v.
std::vector<uint8_t> LayerOfSize(int width, int height) {
  auto bytes = *ReadBytes(DataFile("pal_720x576.m4v"));
  // Find the width field by its known value 720 behind the layer start code.
  const std::size_t vol = FindStartCode(bytes, 0x20, 0xF0);
  for (std::size_t bit = (vol + 4) * 8; bit + 27 < (vol + 16) * 8; ++bit) {
    auto field = [&](std::size_t at) {
      int v = 0;
      for (int k = 0; k < 13; ++k) v = (v << 1) | ((bytes[(at + k) / 8] >> (7 - (at + k) % 8)) & 1);
      return v;
    };
    // width, marker bit, height
    if (field(bit) == 720 && field(bit + 14) == 576) {
      auto put = [&](std::size_t at, int v) {
        for (int k = 0; k < 13; ++k) {
          const std::size_t b = at + k;
          const int one = (v >> (12 - k)) & 1;
          bytes[b / 8] = static_cast<uint8_t>((bytes[b / 8] & ~(0x80 >> (b % 8))) | (one << (7 - b % 8)));
        }
      };
      put(bit, width);
      put(bit + 14, height);
      return bytes;
    }
  }
  ADD_FAILURE() << "no width and height fields in the layer header";
  return {};
}

class Mpeg4DecodeFailures : public ::testing::TestWithParam<BadInput> {};

TEST_P(Mpeg4DecodeFailures, LeaveNoFileAndFail) {
  TempDir dir;
  const std::string input = dir.Write("in.m4v", GetParam().bytes);
  const auto run = Decode(input, dir.File("out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(input));
  EXPECT_THAT(run.err, HasSubstr("no MPEG-4 picture could be decoded"));
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("in.m4v"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Mpeg4DecodeFailures,
    ::testing::Values(BadInput{"empty", {}}, BadInput{"garbage", Garbage()},
                      BadInput{"zeros", std::vector<uint8_t>(5000, 0)},
                      // The export's 10-byte header and nothing after it.
                      BadInput{"header_only", Part("pal_720x576.m4v", 0, 10)},
                      // Headers up to the plane start code, without the plane.
                      BadInput{"no_plane", Part("pal_720x576.m4v", 0, 42)},
                      // A plane without the layer that gives its size.
                      BadInput{"no_layer", Part("pal_720x576.m4v", 42, SIZE_MAX)},
                      // An MPEG-2 stream is no MPEG-4 one.
                      BadInput{"mpeg2_stream", *ReadBytes(DataFile("pal_720x576.m2v"))},
                      // Sizes the decoder must not take on.
                      BadInput{"oversized_layer", LayerOfSize(8000, 8000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mpeg4Decode, LayerSizeFieldsAreWhereTheOversizedCaseWritesThem) {
  // The oversized case proves nothing unless its edit reaches the decoder:
  // the same edit to a small size changes the picture's size.
  TempDir dir;
  dir.Write("small.m4v", LayerOfSize(352, 288));
  const auto picture = tools::DecodeFirstMpeg4Picture(*ReadBytes(dir.File("small.m4v")));
  ASSERT_TRUE(picture);
  EXPECT_EQ(std::make_pair(picture->width, picture->height), std::make_pair(352, 288));
}

TEST(Mpeg4Decode, MissingInputFails) {
  TempDir dir;
  EXPECT_EQ(Decode(dir.File("none.m4v"), dir.File("out")).status, 1);
  EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty());
}

TEST(Mpeg4Decode, RejectsOtherCommandLines) {
  const std::string in = DataFile("pal_720x576.m4v");
  const std::vector<std::vector<std::string>> lines = {
      {"-b", in, "-f", "-r", "-o3", "BASE"},          // another output format
      {"-b", in, "-f", "-r", "-o2", "BASE", "-x"},    // unknown option
      {"-b", in, "-f", "-r", "-o2"},                  // no output name
      {"-b", in, "-f", "-r", "-o2", "BASE", "MORE"},  // two output names
  };
  for (const auto& args : lines) {
    TempDir dir;
    std::vector<std::string> in_dir = args;
    for (auto& a : in_dir)
      if (a == "BASE" || a == "MORE") a = dir.File(a);
    const auto run = RunProgram(MPEG4DECODE_PROGRAM, in_dir);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("Usage")) << ::testing::PrintToString(args);
    EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty()) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace mirvane::test
