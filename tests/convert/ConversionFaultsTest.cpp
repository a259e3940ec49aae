// Replace Image with a JPEG through mirvane-cli when the programs misbehave:
// stand-in encoders that write garbage, are killed, fail or encode the wrong
// size, and JPEGs that are damaged or declare a giant picture. Every case
// ends with a message and exit status 1, and the firmware file is as it was.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/FileIo.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kData = MIRVANE_TEST_DATA;
const std::string kJpeg = kData + "/photo_640x480.jpg";
constexpr const char* kSorry = "ERROR!: Sorry, I can not convert image into MPEG4...!";
constexpr const char* kNoOutput = "Error!: Error with target file creation!";

class ConversionFaultsTest : public ::testing::Test {
 protected:
  ConversionFaultsTest() {
    original = ReadWholeFile(std::string(MIRVANE_BUILD_DIR) + "/demo/demo.bin");
    firmware = files.Write("demo.bin", original);
    // A tools directory like the build directory's, whose programs the cases
    // replace one at a time.
    for (const char* name : {"pvw32con", "jpeg2yuv", "yuvscaler", "yuvtrim", "mpeg2enc", "xvid_encraw", "mpeg2decode"})
      std::filesystem::create_symlink(std::string(MIRVANE_BUILD_DIR) + "/" + name, tools.File(name));
  }

  void StandIn(const std::string& program, const std::string& body) {
    std::filesystem::remove(tools.File(program));
    tools.Write(program, Bytes("#!/bin/bash\n" + body + "\n"));
    std::filesystem::permissions(tools.File(program), std::filesystem::perms::owner_all);
  }

  static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

  test::ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.end(), {"--tools", tools.path()});
    return test::RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }

  // The grid row (from 1) of the picture that starts at `start`, and its record.
  std::pair<int, nlohmann::json> RowAt(uint32_t start) {
    const nlohmann::json pictures = nlohmann::json::parse(Cli({"analyze", firmware, "--json"}).out)["pictures"];
    for (size_t k = 0; k < pictures.size(); ++k)
      if (pictures[k]["StreamStart"] == start) return {static_cast<int>(k) + 1, pictures[k]};
    ADD_FAILURE() << "no picture at " << start;
    return {0, {}};
  }

  test::TempDir files, tools, tmp;
  std::vector<uint8_t> original;
  std::string firmware;
};

TEST_F(ConversionFaultsTest, AnEncoderThatMisbehavesChangesNothing) {
  const std::string small_m2v = kData + "/small_176x144.m2v";
  const auto [mpeg2_row, mpeg2] = RowAt(0x00100000);
  const auto [mpeg4_row, mpeg4] = RowAt(0x00180000);
  ASSERT_EQ(mpeg2["Kind"], "Mpeg2");
  ASSERT_EQ(mpeg4["Kind"], "Mpeg4");
  // An MPEG-4 stream of the other standard size than the picture's.
  const bool pal4 = mpeg4["Height"] == 576;
  const std::string other_m4v = kData + (pal4 ? "/ntsc_720x480.m4v" : "/pal_720x576.m4v");

  struct Case {
    const char* name;
    const char* program;
    std::string script;
    int row;
    const char* box;                 // on stderr
    std::vector<std::string> lines;  // in the log
  } cases[] = {
      {"garbage", "mpeg2enc", "cat >/dev/null; head -c 5000 /dev/urandom > \"${@: -1}\"", mpeg2_row, kSorry,
       {"The output of mpeg2enc is not a complete MPEG2 stream: it does not begin with a sequence header 00 00 01 B3."}},
      {"failing", "mpeg2enc",
       "cat >/dev/null; echo 'mpeg2enc: cannot write the output: No space left on device' >&2; exit 1", mpeg2_row,
       kNoOutput,
       {"mpeg2enc failed with exit status 1.", "    mpeg2enc: cannot write the output: No space left on device"}},
      {"wrong size", "mpeg2enc", "cat >/dev/null; cp '" + small_m2v + "' \"${@: -1}\"", mpeg2_row, kSorry,
       {"The output of mpeg2enc is 176x144, 25.00 fps, not " + std::string(mpeg2["Width"].dump()) + "x" +
        mpeg2["Height"].dump() + ", 29.97 fps."}},
      // A signal says nothing about the picture: the search stops at once.
      {"killed half-way", "xvid_encraw", "head -c 3000 /dev/urandom > \"${@: -1}\"; kill -9 $$", mpeg4_row,
       "Error!: The conversion stopped: xvid_encraw was ended by signal 9 (Killed).",
       {"xvid_encraw was ended by signal 9.",
        "ERROR! The conversion stopped: xvid_encraw was ended by signal 9 (Killed)."}},
      // The encoder notices the full disk: its status tells, whatever it left.
      {"full work directory", "xvid_encraw",
       "'" + std::string(MIRVANE_BUILD_DIR) + "/xvid_encraw' \"$@\"; truncate -s 4096 \"${@: -1}\"; "
       "echo 'xvid_encraw: cannot write: No space left on device' >&2; exit 1",
       mpeg4_row, kSorry,
       {"xvid_encraw failed with exit status 1.", "    xvid_encraw: cannot write: No space left on device"}},
      // It does not: what it left is no stream.
      {"cut short, exit 0", "xvid_encraw",
       "'" + std::string(MIRVANE_BUILD_DIR) + "/xvid_encraw' \"$@\"; truncate -s 40 \"${@: -1}\"", mpeg4_row, kSorry,
       {"The output of xvid_encraw is not a complete MPEG4 stream: no video object plane start code 00 00 01 B6 "
        "stands where the analysis looks for it (an even distance from the layer start code, within 64 bytes)."}},
      {"wrong size", "xvid_encraw", "cp '" + other_m4v + "' \"${@: -1}\"", mpeg4_row, kSorry,
       {std::string("The output of xvid_encraw is ") + (pal4 ? "720x480, not 720x576." : "720x576, not 720x480.")}},
  };
  for (const Case& c : cases) {
    StandIn(c.program, c.script);
    const test::ProgramResult r =
        Cli({"replace", firmware, "--picture", std::to_string(c.row), "--source", kJpeg, "--no-spare"});
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.box)) << c.name;
    for (const std::string& line : c.lines) EXPECT_THAT(r.out, HasSubstr(line + "\n")) << c.name;
    EXPECT_THAT(r.out, Not(HasSubstr("Replacing the picture..."))) << c.name;
    EXPECT_EQ(ReadWholeFile(firmware), original) << c.name;
    std::filesystem::remove(tools.File(c.program));
    std::filesystem::create_symlink(std::string(MIRVANE_BUILD_DIR) + "/" + c.program, tools.File(c.program));
  }
}

TEST_F(ConversionFaultsTest, DamagedAndGiantJpegsAreRefused) {
  const std::vector<uint8_t> jpeg = ReadWholeFile(kJpeg);
  // The start of the frame header FF C0 and of the scan FF DA.
  auto marker = [&](uint8_t code) {
    for (size_t k = 2; k + 1 < jpeg.size(); ++k)
      if (jpeg[k] == 0xFF && jpeg[k + 1] == code) return k;
    return size_t{0};
  };
  const size_t sof = marker(0xC0), sos = marker(0xDA);
  ASSERT_GT(sof, 0u);
  ASSERT_GT(sos, sof);
  auto declaring = [&](uint16_t width, uint16_t height, size_t keep) {
    std::vector<uint8_t> b(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep));
    b[sof + 5] = static_cast<uint8_t>(height >> 8);
    b[sof + 6] = static_cast<uint8_t>(height);
    b[sof + 7] = static_cast<uint8_t>(width >> 8);
    b[sof + 8] = static_cast<uint8_t>(width);
    return b;
  };
  // Scan data overwritten in its middle with bytes that are no valid code.
  std::vector<uint8_t> scrambled = jpeg;
  for (size_t k = sos + 2000; k < sos + 2600; ++k) scrambled[k] = static_cast<uint8_t>(k * 7919 % 251);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* box;
    const char* line;  // in the log
  } cases[] = {
      {"cut short", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)),
       kNoOutput, "the JPEG data ends before its end-of-image marker"},
      {"8000x8000 header without its data", declaring(8000, 8000, sos + 200), kNoOutput,
       "the JPEG data ends before its end-of-image marker"},
      {"damaged scan data", scrambled, kNoOutput, "the picture data is damaged"},
      {"20000 wide", declaring(20000, 100, jpeg.size()),
       "ERROR!: The JPEG picture is 20000x100; at most 16384x16384 can be converted!", nullptr},
      {"20000 high", declaring(640, 20000, jpeg.size()),
       "ERROR!: The JPEG picture is 640x20000; at most 16384x16384 can be converted!", nullptr},
  };
  const auto [row, picture] = RowAt(0x00100000);
  for (const Case& c : cases) {
    const std::string source = files.Write("source.jpg", c.bytes);
    const test::ProgramResult r = Cli({"replace", firmware, "--picture", std::to_string(row), "--source", source});
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.box)) << c.name;
    if (c.line != nullptr) {
      EXPECT_THAT(r.out, HasSubstr("pvw32con failed with exit status 1.\n")) << c.name;
      EXPECT_THAT(r.out, HasSubstr(c.line)) << c.name;
    } else {
      EXPECT_THAT(r.out, Not(HasSubstr("JPEG Image opened."))) << c.name << ": refused when chosen";
    }
    EXPECT_THAT(r.out, Not(HasSubstr("Begin to convert"))) << c.name;
    EXPECT_EQ(ReadWholeFile(firmware), original) << c.name;
  }
}

}  // namespace
}  // namespace mirvane
