// mpeg2decode -b IN -f -r -o2 BASE: the first picture of IN as BASE.tga, or
// no file and a non-zero status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "mpeg2decode/Mpeg2FirstPicture.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string DataFile(const std::string& name) { return std::string(MIRVANE_TEST_DATA) + "/" + name; }

ProgramResult Decode(const std::string& input, const std::string& base) {
  return RunProgram(MPEG2DECODE_PROGRAM, {"-b", input, "-f", "-r", "-o2", base});
}

int Le16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

struct StreamCase {
  const char* file;
  int width;
  int height;
  friend std::ostream& operator<<(std::ostream& out, const StreamCase& c) { return out << c.file; }
};

class Mpeg2DecodeStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Mpeg2DecodeStreams, WritesTheFirstPictureAsBottomUpTga) {
  const StreamCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File("a dir"));
  const std::string base = dir.File("a dir/picture");  // spaces, and no extension of its own
  const auto run = Decode(DataFile(c.file), base);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(DirectoryEntries(dir.File("a dir")), ElementsAre("picture.tga"));  // no temporary left over

  const auto tga = ReadBytes(base + ".tga");
  ASSERT_TRUE(tga);
  ASSERT_GE(tga->size(), 18u);
  EXPECT_EQ((*tga)[0], 0);   // no identification field
  EXPECT_EQ((*tga)[1], 0);   // no colour map
  EXPECT_EQ((*tga)[2], 2);   // uncompressed true colour
  EXPECT_EQ(Le16(*tga, 12), c.width);
  EXPECT_EQ(Le16(*tga, 14), c.height);
  EXPECT_EQ((*tga)[16], 24);
  EXPECT_EQ((*tga)[17] & 0x20, 0);  // first stored row is the bottom one
  const std::size_t row = static_cast<std::size_t>(c.width) * 3;
  ASSERT_EQ(tga->size(), 18 + row * c.height);

  // ffmpeg's decode, rows from the top, against ours turned the same way up.
  const auto reference = FfmpegDecode(DataFile(c.file), "bgr24");
  ASSERT_EQ(reference.size(), row * c.height);
  std::vector<uint8_t> top_down;
  for (int y = c.height - 1; y >= 0; --y) {
    const auto from = tga->begin() + 18 + static_cast<std::ptrdiff_t>(row * y);
    top_down.insert(top_down.end(), from, from + static_cast<std::ptrdiff_t>(row));
  }
  EXPECT_GE(Psnr(top_down, reference), 40.0);
}

INSTANTIATE_TEST_SUITE_P(TestData, Mpeg2DecodeStreams,
                         ::testing::Values(StreamCase{"pal_720x576.m2v", 720, 576},
                                           StreamCase{"ntsc_720x480.m2v", 720, 480},
                                           StreamCase{"small_176x144.m2v", 176, 144}));

// A picture cut out of a firmware ends without the sequence end code.
TEST(Mpeg2Decode, StreamWithoutEndCodeDecodesTheSame) {
  TempDir dir;
  auto stream = *ReadBytes(DataFile("pal_720x576.m2v"));
  ASSERT_THAT(std::vector<uint8_t>(stream.end() - 4, stream.end()), ElementsAre(0x00, 0x00, 0x01, 0xB7));
  stream.resize(stream.size() - 4);
  dir.Write("cut.m2v", stream);
  ASSERT_EQ(Decode(dir.File("cut.m2v"), dir.File("cut")).status, 0);
  ASSERT_EQ(Decode(DataFile("pal_720x576.m2v"), dir.File("whole")).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("cut.tga")), ReadBytes(dir.File("whole.tga")));
}

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
  friend std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.name; }
};

std::vector<uint8_t> Garbage() {
  std::vector<uint8_t> bytes(5000);
  uint32_t x = 7;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

std::vector<uint8_t> HeadOf(const std::string& file, std::size_t size) {
  auto bytes = *ReadBytes(DataFile(file));
  bytes.resize(size);
  return bytes;
}

// A sequence header and a group of pictures header, no picture: libmpeg2
// reports a frame to display at the end of such a stream all the same, one it
// never filled in.
const std::vector<uint8_t> kSequenceAndGop = {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x23,
                                              0x07, 0x53, 0x23, 0x80, 0x00, 0x00, 0x01, 0xB8};

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, std::size_t size, uint8_t fill) {
  bytes.resize(size, fill);
  return bytes;
}

// A sequence header declaring w x h (12 bits each) in front of the small
// stream's pictures.
std::vector<uint8_t> WithSize(int w, int h) {
  auto bytes = *ReadBytes(DataFile("small_176x144.m2v"));
  bytes[4] = static_cast<uint8_t>(w >> 4);
  bytes[5] = static_cast<uint8_t>((w & 0xF) << 4 | h >> 8);
  bytes[6] = static_cast<uint8_t>(h & 0xFF);
  return bytes;
}

// Found by the fuzz target: sequence headers of 32 x 32, 176 x 144 and
// 176 x 16, each after an invalid end. libmpeg2's restart for a new sequence
// freed memory it had not allocated, or converted into a stale frame.
std::vector<uint8_t> SequenceRestarts() { return *ReadBytes(DataFile("fuzz/mpeg2-sequence-restarts.m2v")); }

// Found by the fuzz target: a picture of one field in a progressive MPEG-1
// sequence of 32 x 5. libmpeg2 decoded it into a frame of 16 rows and its
// converter wrote past the frame's end.
std::vector<uint8_t> FieldInProgressive() {
  return *ReadBytes(DataFile("fuzz/mpeg2-field-picture-in-progressive-sequence.m2v"));
}

class Mpeg2DecodeFailures : public ::testing::TestWithParam<BadInput> {};

TEST_P(Mpeg2DecodeFailures, LeaveNoFileAndFail) {
  TempDir dir;
  const std::string input = dir.Write("in.m2v", GetParam().bytes);
  const auto run = Decode(input, dir.File("out"));
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr(input));
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("in.m2v"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Mpeg2DecodeFailures,
                         ::testing::Values(BadInput{"empty", {}}, BadInput{"garbage", Garbage()},
                                           // A sequence header and nothing after it: no picture.
                                           BadInput{"sequence_header_only", HeadOf("pal_720x576.m2v", 12)},
                                           BadInput{"sequence_and_gop", kSequenceAndGop},
                                           BadInput{"sequence_and_gop_zero_padded", Padded(kSequenceAndGop, 20016, 0x00)},
                                           BadInput{"sequence_and_gop_ff_padded", Padded(kSequenceAndGop, 20016, 0xFF)},
                                           // Beyond High Level: no frames of that size are made.
                                           BadInput{"declares_4000x3000", WithSize(4000, 3000)},
                                           BadInput{"sequence_restarts", SequenceRestarts()},
                                           BadInput{"field_picture_in_progressive_sequence", FieldInProgressive()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The decoder itself, under the sanitizers of a sanitized build: no picture,
// and no read through a frame libmpeg2 never filled in.
TEST(Mpeg2Decode, NoPictureFromAStreamWithoutOne) {
  for (const auto& stream : {kSequenceAndGop, Padded(kSequenceAndGop, 20016, 0x00), Padded(kSequenceAndGop, 20016, 0xFF),
                             HeadOf("pal_720x576.m2v", 12), Garbage(), WithSize(4000, 3000), SequenceRestarts(),
                             FieldInProgressive()}) {
    EXPECT_FALSE(tools::DecodeFirstPicture(stream)) << stream.size() << " bytes";
  }
}

// The sequence's sizes, not the macroblocks', are the picture's: 170 x 130
// is cut out of frames of 176 x 144.
TEST(Mpeg2Decode, PictureHasTheDeclaredSizeWithinItsMacroblocks) {
  const auto whole = tools::DecodeFirstPicture(*ReadBytes(DataFile("small_176x144.m2v")));
  const auto cut = tools::DecodeFirstPicture(WithSize(170, 130));
  ASSERT_TRUE(whole);
  ASSERT_TRUE(cut);
  EXPECT_EQ(std::make_pair(cut->width, cut->height), std::make_pair(170, 130));
  ASSERT_EQ(cut->bgr.size(), 170u * 130u * 3u);
  for (int y = 0; y < 130; ++y) {
    const auto row = whole->bgr.begin() + static_cast<std::ptrdiff_t>(y * 176 * 3);
    ASSERT_TRUE(std::equal(row, row + 170 * 3, cut->bgr.begin() + static_cast<std::ptrdiff_t>(y * 170 * 3))) << "row " << y;
  }
}

TEST(Mpeg2Decode, MissingInputFails) {
  TempDir dir;
  EXPECT_NE(Decode(dir.File("none.m2v"), dir.File("out")).status, 0);
  EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty());
}

TEST(Mpeg2Decode, RejectsOtherCommandLines) {
  const std::string in = DataFile("small_176x144.m2v");
  const std::vector<std::vector<std::string>> lines = {
      {"-b", in, "-f", "-r", "-o3", "BASE"},           // another output format
      {"-b", in, "-f", "-r", "-o2", "BASE", "-x"},     // unknown option
      {"-b", in, "-f", "-r", "-o2"},                   // no output name
      {"-b", in, "-f", "-r", "-o2", "BASE", "MORE"},   // two output names
  };
  for (const auto& args : lines) {
    TempDir dir;
    std::vector<std::string> in_dir = args;
    for (auto& a : in_dir) if (a == "BASE" || a == "MORE") a = dir.File(a);
    const auto run = RunProgram(MPEG2DECODE_PROGRAM, in_dir);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("Usage")) << ::testing::PrintToString(args);
    EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty()) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace mirvane::test
