// pvw32con's first pass on libjpeg-turbo: the BMP it writes is, byte for
// byte, the one ImageMagick's decoding, turning, mirroring and BMP3 writing
// made of the same JPEG; what it cannot decode it refuses in the same words.
#include <Magick++.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/MediaChecks.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// How a fixture JPEG is coded.
struct JpegCoding {
  int components = 3;  // 1 grey, 3 YCbCr, 4 CMYK
  bool progressive = false;
  bool arithmetic = false;
  int restart_rows = 0;
  bool full_chroma = false;  // 4:4:4 instead of 4:2:0
};

// A width x height JPEG of a picture that differs in every corner and has
// detail everywhere (gradients across, a texture of its own in the third
// component), so that any other inverse DCT, chroma interpolation or pixel
// placement shows.
std::vector<uint8_t> PatternJpeg(int width, int height, const JpegCoding& coding) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = coding.components;
  info.in_color_space = coding.components == 1 ? JCS_GRAYSCALE : coding.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (coding.progressive) jpeg_simple_progression(&info);
  info.arith_code = coding.arithmetic ? TRUE : FALSE;
  info.restart_in_rows = coding.restart_rows;
  if (coding.full_chroma && coding.components == 3) {
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(coding.components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int across = x * 255 / std::max(width - 1, 1), down = y * 255 / std::max(height - 1, 1);
      const int texture = (x * 37 + y * 101 + (x * y) % 13 * 17) % 256;
      // A grey picture is the texture over the gradient down.
      const int values[4] = {across, down, texture, (x + 2 * y) % 97};
      uint8_t* pixel = row.data() + static_cast<size_t>(x * coding.components);
      if (coding.components == 1) {
        pixel[0] = static_cast<uint8_t>((down + texture) / 2);
      } else {
        for (int c = 0; c < coding.components; ++c) pixel[c] = static_cast<uint8_t>(values[c]);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// What the converter's ImageMagick path made of the JPEG: decoded (at
// `decoded_size` where the decoder shrinks it), turned clockwise, mirrored
// left-right and top-bottom in that order, written as a 24-bit BMP3.
std::vector<uint8_t> ImageLibraryBmp(const std::vector<uint8_t>& jpeg, const std::string& decoded_size, int rotate,
                                     bool mirror_left_right, bool mirror_top_bottom) {
  Magick::Image image;
  if (!decoded_size.empty()) image.defineValue("jpeg", "size", decoded_size);
  image.magick("JPEG");
  image.read(Magick::Blob(jpeg.data(), jpeg.size()));
  image.type(Magick::TrueColorType);
  if (rotate != 0) image.rotate(rotate);
  if (mirror_left_right) image.flop();
  if (mirror_top_bottom) image.flip();
  image.magick("BMP3");
  Magick::Blob blob;
  image.write(&blob);
  const auto* data = static_cast<const uint8_t*>(blob.data());
  return {data, data + blob.length()};
}

struct FirstPassCase {
  const char* name;
  int width, height;
  JpegCoding coding;
  std::vector<std::string> options;  // besides --24
  std::string decoded_size;          // where the decoder shrinks it
  int rotate = 0;
  bool mirror_left_right = false, mirror_top_bottom = false;
  friend std::ostream& operator<<(std::ostream& out, const FirstPassCase& c) { return out << c.name; }
};

class FirstPass : public ::testing::TestWithParam<FirstPassCase> {
 protected:
  static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
};

TEST_P(FirstPass, WritesTheBmpTheImageLibraryWrote) {
  const FirstPassCase& c = GetParam();
  TempDir dir;
  const std::vector<uint8_t> jpeg = PatternJpeg(c.width, c.height, c.coding);
  const std::string source = dir.Write("source.jpg", jpeg);
  std::vector<std::string> args = {source, "-w", "--jh", "--o", dir.File("$jpg_res.bmp"), "--24"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto run = RunProgram(PVW32CON_PROGRAM, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("$jpg_res.bmp", "source.jpg"));
  const std::vector<uint8_t> bmp = *ReadBytes(dir.File("$jpg_res.bmp"));
  const std::vector<uint8_t> expected =
      ImageLibraryBmp(jpeg, c.decoded_size, c.rotate, c.mirror_left_right, c.mirror_top_bottom);
  ASSERT_EQ(bmp.size(), expected.size());
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < bmp.size(); ++i) {
    if (bmp[i] != expected[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at byte " << first;
  if (c.coding.components == 1) {
    // Greyscale: every pixel has equal components.
    const int w = bmp[18] | bmp[19] << 8, h = bmp[22] | bmp[23] << 8;
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = bmp.data() + 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      }
    }
  }
}

constexpr JpegCoding kBaseline{};

INSTANTIATE_TEST_SUITE_P(
    Codings, FirstPass,
    ::testing::Values(
        // Sizes that end inside a block and inside a chroma sample.
        FirstPassCase{"baseline_odd_size", 37, 29, kBaseline, {}, ""},
        FirstPassCase{"full_chroma", 40, 24, {3, false, false, 0, true}, {}, ""},
        FirstPassCase{"progressive", 64, 48, {3, true}, {}, ""},
        FirstPassCase{"restart_markers", 64, 48, {3, false, false, 1}, {}, ""},
        FirstPassCase{"arithmetic", 64, 48, {3, false, true}, {}, ""},
        FirstPassCase{"greyscale", 37, 29, {1}, {}, ""},
        // The image library's path: the decoder does not turn CMYK into RGB.
        FirstPassCase{"cmyk", 37, 29, {4}, {}, ""},
        // Scaled to 100x75 later: halved it keeps twice that each way.
        FirstPassCase{"decoded_at_half", 400, 300, kBaseline, {"--S100,75"}, "200x150"},
        FirstPassCase{"r90", 37, 29, kBaseline, {"--r90"}, "", 90},
        FirstPassCase{"r180", 37, 29, kBaseline, {"--r180"}, "", 180},
        FirstPassCase{"r270", 37, 29, kBaseline, {"--r270"}, "", 270},
        FirstPassCase{"mirrored_left_right", 37, 29, kBaseline, {"--h"}, "", 0, true},
        FirstPassCase{"mirrored_top_bottom", 37, 29, kBaseline, {"--v"}, "", 0, false, true},
        // The turn first, then the mirrors, whatever the options' order.
        FirstPassCase{"mirrored_then_turned_90", 37, 29, kBaseline, {"--h", "--r90"}, "", 90, true},
        FirstPassCase{"r270_both_mirrors", 37, 29, kBaseline, {"--v", "--r270", "--h"}, "", 270, true, true},
        FirstPassCase{"progressive_greyscale_turned", 37, 29, {1, true}, {"--r90", "--v"}, "", 90, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first JPEG segment with this marker, or 0.
size_t MarkerAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
  for (size_t at = 2; at + 1 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == marker) return at;
  return 0;
}

// What the decoder cannot read whole is refused with its reason, and
// nothing is written.
TEST(FirstPassRefusal, NamesTheReasonAndWritesNothing) {
  const std::vector<uint8_t> good = PatternJpeg(256, 192, kBaseline);
  const size_t sos = MarkerAt(good, 0xDA), sof = MarkerAt(good, 0xC0), app0 = MarkerAt(good, 0xE0);
  ASSERT_TRUE(sos > 0 && sof > 0 && app0 > 0);
  std::vector<uint8_t> scrambled = good;
  for (size_t k = sos + 600; k < sos + 900; ++k) scrambled[k] = static_cast<uint8_t>(k * 7919 % 251);
  std::vector<uint8_t> extraneous(good.begin(), good.end() - 2);
  extraneous.insert(extraneous.end(), 100, 0x12);
  extraneous.insert(extraneous.end(), {0xFF, 0xD9});
  std::vector<uint8_t> jfif_2 = good;
  jfif_2[app0 + 9] = 2;  // the JFIF major version
  std::vector<uint8_t> lossless = good;
  lossless[sof + 1] = 0xC3;
  const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;  // after "pvw32con: SOURCE: "
    bool whole_message;   // else its beginning, and `ending` at the line's end
    std::string ending = "";
  } cases[] = {
      {"scrambled scan data", scrambled, "the picture data is damaged: Corrupt JPEG data: ", false, "\n"},
      // However many of the bytes the decoder has read ahead.
      {"bytes before the end marker", extraneous, "the picture data is damaged: Corrupt JPEG data: ", false,
       " extraneous bytes before marker 0xd9\n"},
      {"unknown JFIF version", jfif_2, "the picture data is damaged: Warning: unknown JFIF revision number 2.01", true},
      {"cut short", cut, "the JPEG data ends before its end-of-image marker (the file is cut short)", true},
      {"lossless", lossless, "cannot read the picture: Unsupported JPEG process: SOF type 0xc3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.Write("source.jpg", c.bytes);
    const auto run = RunProgram(PVW32CON_PROGRAM, {source, "-w", "--jh", "--o", dir.File("out.bmp"), "--24", "--r90"});
    EXPECT_EQ(run.status, 1);
    const std::string expected = "pvw32con: " + source + ": " + c.message;
    if (c.whole_message) {
      EXPECT_EQ(run.err, expected + "\n");
    } else {
      EXPECT_THAT(run.err, StartsWith(expected));
      EXPECT_THAT(run.err, EndsWith(c.ending));
    }
    EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("source.jpg"));
  }
}

// The common first pass runs without ImageMagick: under a policy that lets
// ImageMagick read no format at all it still converts, while a colour
// reduction, which ImageMagick does, is refused by that policy.
TEST(FirstPassRouting, TheCommonRequestNeedsNoImageLibrary) {
  TempDir dir, config;
  config.Write("policy.xml", [] {
    const std::string xml = "<policymap><policy domain=\"coder\" rights=\"none\" pattern=\"*\" /></policymap>\n";
    return std::vector<uint8_t>(xml.begin(), xml.end());
  }());
  const std::string source = dir.Write("source.jpg", PatternJpeg(64, 48, {3, true}));
  const std::map<std::string, std::string> env = {{"MAGICK_CONFIGURE_PATH", config.path()}};
  const auto own = RunProgram(PVW32CON_PROGRAM,
                              {source, "-w", "--jh", "--o", dir.File("own.bmp"), "--24", "--r270", "--h"}, "", env);
  EXPECT_EQ(own.status, 0) << own.err;
  const auto library =
      RunProgram(PVW32CON_PROGRAM, {source, "-w", "--jh", "--o", dir.File("library.bmp"), "--c256"}, "", env);
  EXPECT_EQ(library.status, 1);
  EXPECT_THAT(library.err, HasSubstr("security policy"));
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("own.bmp", "source.jpg"));
}

// pvw32con hands what needs ImageMagick to pvw32con-magick in its own
// folder, never to one elsewhere: copied alone into another folder, it still
// does the common first pass and says why it cannot do a colour reduction.
TEST(FirstPassRouting, FindsTheImageLibraryConverterOnlyBesideItself) {
  TempDir dir, tools;
  const std::string converter = tools.File("pvw32con");
  std::filesystem::copy_file(PVW32CON_PROGRAM, converter);
  std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
  const std::string source = dir.Write("source.jpg", PatternJpeg(64, 48, kBaseline));
  const auto own = RunProgram(converter, {source, "-w", "--jh", "--o", dir.File("own.bmp"), "--24", "--r90"});
  EXPECT_EQ(own.status, 0) << own.err;
  const auto library = RunProgram(converter, {source, "-w", "--jh", "--o", dir.File("library.bmp"), "--c16"});
  EXPECT_EQ(library.status, 1);
  EXPECT_EQ(library.err, "pvw32con: " + tools.File("pvw32con-magick") +
                             ": cannot start the converter that uses ImageMagick: No such file or directory\n");
  EXPECT_THAT(DirectoryEntries(dir.path()), ElementsAre("own.bmp", "source.jpg"));
}

}  // namespace
}  // namespace mirvane::test
