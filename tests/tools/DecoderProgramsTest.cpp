// mpeg2decode and mpeg4decode share one command line and one contract:
//   DECODER -b IN -f -r -o2 BASE
// writes the first picture of IN as BASE.tga (bottom-up, 24-bit), or leaves
// no file and ends with status 1 (2 for a wrong command line). The cases of
// that contract run as one table over both programs; what only one of them
// does follows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/Tga.h"
#include "mpeg2decode/Mpeg2FirstPicture.h"
#include "mpeg4decode/Mpeg4FirstPicture.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Decoder {
  const char* name;
  const char* program;
  const char* kind;       // as its messages name the stream
  const char* extension;  // of its input files
  const char* valid;      // a stream it decodes, for the command-line checks
};

const Decoder kMpeg2Decode{"mpeg2decode", MPEG2DECODE_PROGRAM, "MPEG-2", ".m2v", "small_176x144.m2v"};
const Decoder kMpeg4Decode{"mpeg4decode", MPEG4DECODE_PROGRAM, "MPEG-4", ".m4v", "pal_720x576.m4v"};

ProgramResult Decode(const Decoder& decoder, const std::string& input, const std::string& base) {
  return RunProgram(decoder.program, {"-b", input, "-f", "-r", "-o2", base});
}

int Le16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// The rows of a bottom-up 24-bit TGA file, top row first.
std::vector<uint8_t> TopDownRows(const std::vector<uint8_t>& tga, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<uint8_t> top_down;
  for (int y = height - 1; y >= 0; --y) {
    const auto from = tga.begin() + 18 + static_cast<std::ptrdiff_t>(row * y);
    top_down.insert(top_down.end(), from, from + static_cast<std::ptrdiff_t>(row));
  }
  return top_down;
}

std::vector<uint8_t> Part(const std::string& file, std::size_t from, std::size_t to) {
  const auto bytes = *ReadBytes(DataFile(file));
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())),
                              bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size())));
}

std::vector<uint8_t> Garbage(uint32_t seed) {
  std::vector<uint8_t> bytes(5000);
  uint32_t x = seed;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  return bytes;
}

// --- MPEG-2 inputs ---------------------------------------------------------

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

// --- MPEG-4 inputs ---------------------------------------------------------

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

// --- The shared contract ---------------------------------------------------

struct StreamCase {
  const Decoder* decoder;
  const char* file;
  int width;
  int height;
  double min_psnr;  // against ffmpeg's decode of the same file
  friend std::ostream& operator<<(std::ostream& out, const StreamCase& c) { return out << c.file; }
};

class DecoderStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(DecoderStreams, WriteTheFirstPictureAsBottomUpTga) {
  const StreamCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File("a dir"));
  const std::string base = dir.File("a dir/picture");  // spaces, and no extension of its own
  const auto run = Decode(*c.decoder, DataFile(c.file), base);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(DirectoryEntries(dir.File("a dir")), ElementsAre("picture.tga"));  // no temporary left over

  const auto tga = ReadBytes(base + ".tga");
  ASSERT_TRUE(tga);
  ASSERT_GE(tga->size(), 18u);
  EXPECT_EQ((*tga)[0], 0);  // no identification field
  EXPECT_EQ((*tga)[1], 0);  // no colour map
  EXPECT_EQ((*tga)[2], 2);  // uncompressed true colour
  EXPECT_EQ(Le16(*tga, 12), c.width);
  EXPECT_EQ(Le16(*tga, 14), c.height);
  EXPECT_EQ((*tga)[16], 24);
  EXPECT_EQ((*tga)[17] & 0x20, 0);  // first stored row is the bottom one
  const std::size_t row = static_cast<std::size_t>(c.width) * 3;
  ASSERT_EQ(tga->size(), 18 + row * c.height);

  // ffmpeg's decode, rows from the top, against ours turned the same way up.
  const auto reference = FfmpegDecode(DataFile(c.file), "bgr24");
  ASSERT_EQ(reference.size(), row * c.height);
  EXPECT_GE(Psnr(TopDownRows(*tga, c.width, c.height), reference), c.min_psnr);
}

INSTANTIATE_TEST_SUITE_P(TestData, DecoderStreams,
                         ::testing::Values(StreamCase{&kMpeg2Decode, "pal_720x576.m2v", 720, 576, 40.0},
                                           StreamCase{&kMpeg2Decode, "ntsc_720x480.m2v", 720, 480, 40.0},
                                           StreamCase{&kMpeg2Decode, "small_176x144.m2v", 176, 144, 40.0},
                                           StreamCase{&kMpeg4Decode, "pal_720x576.m4v", 720, 576, 45.0},
                                           StreamCase{&kMpeg4Decode, "ntsc_720x480.m4v", 720, 480, 45.0}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

struct BadInput {
  const Decoder* decoder;
  const char* name;
  std::vector<uint8_t> bytes;
  friend std::ostream& operator<<(std::ostream& out, const BadInput& c) {
    return out << c.decoder->name << " " << c.name;
  }
};

std::vector<BadInput> BadInputs() {
  const Decoder* m2 = &kMpeg2Decode;
  const Decoder* m4 = &kMpeg4Decode;
  return {
      {m2, "empty", {}},
      {m2, "garbage", Garbage(7)},
      // A sequence header and nothing after it: no picture.
      {m2, "sequence_header_only", Part("pal_720x576.m2v", 0, 12)},
      {m2, "sequence_and_gop", kSequenceAndGop},
      {m2, "sequence_and_gop_zero_padded", Padded(kSequenceAndGop, 20016, 0x00)},
      {m2, "sequence_and_gop_ff_padded", Padded(kSequenceAndGop, 20016, 0xFF)},
      // Beyond High Level: no frames of that size are made.
      {m2, "declares_4000x3000", WithSize(4000, 3000)},
      {m2, "sequence_restarts", SequenceRestarts()},
      {m2, "field_picture_in_progressive_sequence", FieldInProgressive()},
      {m4, "empty", {}},
      {m4, "garbage", Garbage(11)},
      {m4, "zeros", std::vector<uint8_t>(5000, 0)},
      // The export's 10-byte header and nothing after it.
      {m4, "header_only", Part("pal_720x576.m4v", 0, 10)},
      // Headers up to the plane start code, without the plane.
      {m4, "no_plane", Part("pal_720x576.m4v", 0, 42)},
      // A plane without the layer that gives its size.
      {m4, "no_layer", Part("pal_720x576.m4v", 42, SIZE_MAX)},
      // An MPEG-2 stream is no MPEG-4 one.
      {m4, "mpeg2_stream", *ReadBytes(DataFile("pal_720x576.m2v"))},
      // Sizes the decoder must not take on.
      {m4, "oversized_layer", LayerOfSize(8000, 8000)},
  };
}

class DecoderFailures : public ::testing::TestWithParam<BadInput> {};

TEST_P(DecoderFailures, LeaveNoFileAndFail) {
  const BadInput& c = GetParam();
  TempDir dir;
  const std::string in = std::string("in") + c.decoder->extension;
  const std::string input = dir.Write(in, c.bytes);
  const auto run = Decode(*c.decoder, input, dir.File("out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr(input));
  EXPECT_THAT(run.err, HasSubstr(std::string("no ") + c.decoder->kind + " picture could be decoded"));
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre(in));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecoderFailures, ::testing::ValuesIn(BadInputs()), [](const auto& info) {
  return std::string(info.param.decoder->name) + "_" + info.param.name;
});

class DecoderCommandLine : public ::testing::TestWithParam<const Decoder*> {};

TEST_P(DecoderCommandLine, MissingInputFails) {
  const Decoder& decoder = *GetParam();
  TempDir dir;
  EXPECT_EQ(Decode(decoder, dir.File(std::string("none") + decoder.extension), dir.File("out")).status, 1);
  EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty());
}

TEST_P(DecoderCommandLine, RejectsOtherCommandLines) {
  const Decoder& decoder = *GetParam();
  const std::string in = DataFile(decoder.valid);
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
    const auto run = RunProgram(decoder.program, in_dir);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("Usage")) << ::testing::PrintToString(args);
    EXPECT_THAT(DirectoryEntries(dir.path()), IsEmpty()) << ::testing::PrintToString(args);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DecoderCommandLine, ::testing::Values(&kMpeg2Decode, &kMpeg4Decode),
                         [](const auto& info) { return std::string(info.param->name); });

// --- mpeg2decode alone -----------------------------------------------------

// A picture cut out of a firmware ends without the sequence end code.
TEST(Mpeg2Decode, StreamWithoutEndCodeDecodesTheSame) {
  TempDir dir;
  auto stream = *ReadBytes(DataFile("pal_720x576.m2v"));
  ASSERT_THAT(std::vector<uint8_t>(stream.end() - 4, stream.end()), ElementsAre(0x00, 0x00, 0x01, 0xB7));
  stream.resize(stream.size() - 4);
  dir.Write("cut.m2v", stream);
  ASSERT_EQ(Decode(kMpeg2Decode, dir.File("cut.m2v"), dir.File("cut")).status, 0);
  ASSERT_EQ(Decode(kMpeg2Decode, DataFile("pal_720x576.m2v"), dir.File("whole")).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("cut.tga")), ReadBytes(dir.File("whole.tga")));
}

// The decoder itself, under the sanitizers of a sanitized build: no picture,
// and no read through a frame libmpeg2 never filled in.
TEST(Mpeg2Decode, NoPictureFromAStreamWithoutOne) {
  for (const auto& stream : {kSequenceAndGop, Padded(kSequenceAndGop, 20016, 0x00), Padded(kSequenceAndGop, 20016, 0xFF),
                             Part("pal_720x576.m2v", 0, 12), Garbage(7), WithSize(4000, 3000), SequenceRestarts(),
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

// --- mpeg4decode alone -----------------------------------------------------

// The file is byte for byte the TGA writer's file of the picture the decoder
// makes in-process, and that picture is close to ffmpeg's.
TEST(Mpeg4Decode, WritesTheTgaWritersFileOfItsPicture) {
  for (const StreamCase& c : {StreamCase{&kMpeg4Decode, "pal_720x576.m4v", 720, 576, 45.0},
                              StreamCase{&kMpeg4Decode, "ntsc_720x480.m4v", 720, 480, 45.0}}) {
    TempDir dir;
    ASSERT_EQ(Decode(kMpeg4Decode, DataFile(c.file), dir.File("picture")).status, 0) << c.file;
    const auto tga = ReadBytes(dir.File("picture.tga"));
    ASSERT_TRUE(tga) << c.file;
    const auto picture = tools::DecodeFirstMpeg4Picture(*ReadBytes(DataFile(c.file)));
    ASSERT_TRUE(picture) << c.file;
    ASSERT_EQ(std::make_pair(picture->width, picture->height), std::make_pair(c.width, c.height)) << c.file;
    EXPECT_EQ(*tga, tools::EncodeTga(picture->View())) << c.file;
    EXPECT_GE(Psnr(picture->bgr, FfmpegDecode(DataFile(c.file), "bgr24")), c.min_psnr) << c.file;
    ASSERT_EQ(tga->size(), 18 + static_cast<std::size_t>(c.width) * 3 * c.height) << c.file;
    EXPECT_EQ(TopDownRows(*tga, c.width, c.height), picture->bgr) << c.file;
  }
}

// The layer header alone gives the size: the stream from the layer start code
// on (no sequence or object header) decodes to the same picture.
TEST(Mpeg4Decode, StreamFromTheLayerHeaderOnDecodesTheSame) {
  TempDir dir;
  dir.Write("layer.m4v", Part("pal_720x576.m4v", 14, SIZE_MAX));
  ASSERT_EQ(Decode(kMpeg4Decode, dir.File("layer.m4v"), dir.File("layer")).status, 0);
  ASSERT_EQ(Decode(kMpeg4Decode, DataFile("pal_720x576.m4v"), dir.File("whole")).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("layer.tga")), ReadBytes(dir.File("whole.tga")));
}

TEST(Mpeg4Decode, LayerSizeFieldsAreWhereTheOversizedCaseWritesThem) {
  // The oversized case proves nothing unless its edit reaches the decoder:
  // the same edit to a small size changes the picture's size.
  TempDir dir;
  dir.Write("small.m4v", LayerOfSize(352, 288));
  const auto picture = tools::DecodeFirstMpeg4Picture(*ReadBytes(dir.File("small.m4v")));
  ASSERT_TRUE(picture);
  EXPECT_EQ(std::make_pair(picture->width, picture->height), std::make_pair(352, 288));
}

}  // namespace
}  // namespace mirvane::test
