// Replace Image with a JPEG, end to end through mirvane-cli and the real
// programs: the new picture is found again where it was written, keeps the
// old size, fits its room, decodes, and resembles the JPEG.

#include <cstdlib>

#include <unistd.h>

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

const std::string kJpeg = std::string(MIRVANE_TEST_DATA) + "/photo_640x480.jpg";

class JpegReplaceTest : public ::testing::Test {
 protected:
  JpegReplaceTest() {
    firmware = files.Write("demo.bin", ReadWholeFile(std::string(MIRVANE_BUILD_DIR) + "/demo/demo.bin"));
  }

  test::ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.end(), {"--tools", MIRVANE_BUILD_DIR});
    return test::RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  nlohmann::json Analysis() { return nlohmann::json::parse(Cli({"analyze", firmware, "--json"}).out); }

  // The grid row (from 1) of the picture that starts at `start`; 0 if none.
  int RowAt(uint32_t start) {
    const nlohmann::json pictures = Analysis()["pictures"];
    for (size_t k = 0; k < pictures.size(); ++k)
      if (pictures[k]["StreamStart"] == start) return static_cast<int>(k) + 1;
    return 0;
  }

  // ffmpeg's PSNR of the decoded stream against the JPEG scaled to its size.
  static double Psnr(const std::string& stream, int width, int height) {
    auto r = test::RunProgram("/usr/bin/ffmpeg", {"-v", "info", "-nostats", "-i", stream, "-i", kJpeg, "-lavfi",
                                                  "[1]scale=" + std::to_string(width) + ":" + std::to_string(height) +
                                                      ",format=yuv420p[r];[0]format=yuv420p[s];[s][r]psnr",
                                                  "-f", "null", "-"});
    const size_t at = r.err.find("average:");
    return at == std::string::npos ? -1.0 : std::atof(r.err.c_str() + at + 8);
  }

  test::TempDir files, tmp;
  std::string firmware;
};

TEST_F(JpegReplaceTest, EachKindInPlaceAndMoved) {
  // The demo firmware: 1 fragmented PAL MPEG-2 (movable), 2 NTSC MPEG-2,
  // 3 MPEG-4 (movable). Moved pictures land at the unoccupied area's start,
  // so later rows of the grid are found by address.
  struct Case {
    uint32_t start;
    bool move;
    const char* extension;
    bool spare = false;  // in place with the spare space
  } cases[] = {
      {0x00100000, false, ".m2v"},  // NTSC MPEG-2 where it lies
      {0x00040020, true, ".m2v"},   // fragmented PAL MPEG-2 into the unoccupied area
      {0x00180000, false, ".m4v"},  // MPEG-4 where it lies
      // and with its spare space, a room that lies between two whole
      // quantizers: the picture coded between them is found again as well
      {0x00180000, false, ".m4v", true},
      {0x00180000, true, ".m4v"},   // and moved
  };
  for (const Case& c : cases) {
    const nlohmann::json state = Analysis();
    const int row = RowAt(c.start);
    ASSERT_GT(row, 0);
    const nlohmann::json before = state["pictures"][row - 1];
    const uint32_t free_start = state["FreeSpaceAddr"];
    std::vector<std::string> args = {"replace", firmware, "--picture", std::to_string(row), "--source", kJpeg};
    if (!c.spare) args.push_back(c.move ? "--move" : "--no-spare");
    auto replaced = Cli(args);
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    if (c.spare) {
      EXPECT_THAT(replaced.out, ::testing::ContainsRegex("Converting using quantizer [0-9]+\\.[0-9]+ - "));
    }
    EXPECT_THAT(replaced.out, HasSubstr("Finished!\nReplacing the picture...\n"));
    EXPECT_THAT(replaced.out, HasSubstr("All operations completed successfully!"));

    const uint32_t new_start = c.move ? free_start + before["GapSize"].get<uint32_t>() * (before["Kind"] == "Mpeg2")
                                      : c.start;
    const int new_row = RowAt(new_start);
    ASSERT_GT(new_row, 0) << "the new picture is found where it was written";
    const nlohmann::json after = Analysis()["pictures"][new_row - 1];
    EXPECT_EQ(after["Width"], before["Width"]);
    EXPECT_EQ(after["Height"], before["Height"]);
    EXPECT_EQ(after["Kind"], before["Kind"]);
    if (!c.move) {
      if (!c.spare) {
        EXPECT_LE(after["DataSize"].get<int>(), before["DataSize"].get<int>()) << "the room without spare";
      }
    } else {
      // The firmware's pointers, which lie before the moved picture (the
      // analysis only looks behind a picture), lead to it.
      const std::vector<uint8_t> bytes = ReadWholeFile(firmware);
      auto u32 = [&](uint32_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24; };
      auto flash = [](uint32_t pointer) { return ((pointer >> 16) - 0x4000) * 256 + (pointer & 0xFFFF); };
      const uint32_t ref = before["RefRecordAddr"];
      if (before["Kind"] == "Mpeg2") {
        const uint32_t table = flash(u32(ref + 2));
        EXPECT_EQ(flash(u32(table)), free_start) << "the sector table starts at the moved picture's first gap";
        EXPECT_EQ(bytes[ref] | bytes[ref + 1] << 8, (after["StreamEnd"].get<int>() - after["StreamStart"].get<int>()) / 2048 + 1);
      } else {
        EXPECT_EQ(flash(u32(ref)), free_start) << "the far pointer leads to the moved chunk";
      }
    }

    const std::string stream = files.File("new" + std::to_string(new_start) + c.extension);
    ASSERT_EQ(Cli({"extract", firmware, "--picture", std::to_string(new_row), "--output", stream}).status, 0);
    EXPECT_GE(Psnr(stream, before["Width"], before["Height"]), 25.0) << std::hex << c.start;
  }
}

// --preview is an output like every export's: never the firmware under any
// name, nor its backup; refused before anything is converted or written.
TEST_F(JpegReplaceTest, PreviewNeverOverwritesTheFirmwareOrItsBackup) {
  const int row = RowAt(0x00100000);
  ASSERT_GT(row, 0);
  ASSERT_EQ(Cli({"replace", firmware, "--picture", std::to_string(row), "--source", kJpeg}).status, 0);
  const std::string backup = firmware + ".orig";
  ASSERT_TRUE(FileExists(backup));
  const std::string link = files.File("link.bin");
  ASSERT_EQ(::symlink(firmware.c_str(), link.c_str()), 0);
  for (const std::string& name : {firmware, link, backup}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> fw = ReadWholeFile(firmware), orig = ReadWholeFile(backup);
    auto previewed = Cli({"replace", firmware, "--picture", std::to_string(row), "--source", kJpeg, "--preview", name});
    EXPECT_EQ(previewed.status, 4) << previewed.out;
    EXPECT_THAT(previewed.err, HasSubstr(name));
    EXPECT_THAT(previewed.out, Not(HasSubstr("Begin to convert"))) << "refused before the conversion";
    EXPECT_EQ(ReadWholeFile(firmware), fw);
    EXPECT_EQ(ReadWholeFile(backup), orig);
  }
}

// --preview writes the picture decoded from the stream a replacement would
// write, at the TV's shape, and leaves the firmware as it was; the real
// replacement then writes that very picture.
TEST_F(JpegReplaceTest, PreviewShowsWhatTheReplacementWritesAndWritesNothing) {
  struct Case {
    uint32_t start;
    const char* extension;
    const char* shown_size;  // the PNG's: the TV's shape
  } cases[] = {
      {0x00100000, ".m2v", "640,480"},  // NTSC MPEG-2, 4:3
      {0x00180000, ".m4v", "768,576"},  // PAL MPEG-4, taken as 4:3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const int row = RowAt(c.start);
    ASSERT_GT(row, 0);
    const std::vector<uint8_t> original = ReadWholeFile(firmware);
    const bool had_backup = FileExists(firmware + ".orig");
    const std::string png = files.File("preview" + std::to_string(row) + ".png");
    auto previewed = Cli({"replace", firmware, "--picture", std::to_string(row), "--source", kJpeg, "--no-spare",
                          "--shape", "fit", "--preview", png});
    ASSERT_EQ(previewed.status, 0) << previewed.err;
    EXPECT_THAT(previewed.out, HasSubstr("was written to " + png + "; the firmware file was not changed."));
    EXPECT_EQ(ReadWholeFile(firmware), original) << "the firmware is byte for byte as it was";
    EXPECT_EQ(FileExists(firmware + ".orig"), had_backup) << "no backup is made either";
    auto size = test::RunProgram("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of",
                                                      "csv=p=0", png});
    EXPECT_EQ(size.out.substr(0, size.out.find('\n')), c.shown_size);

    auto replaced = Cli({"replace", firmware, "--picture", std::to_string(row), "--source", kJpeg, "--no-spare",
                         "--shape", "fit"});
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    const std::string stream = files.File("written" + std::to_string(row) + c.extension);
    ASSERT_EQ(Cli({"extract", firmware, "--picture", std::to_string(RowAt(c.start)), "--output", stream}).status, 0);
    // The written stream, decoded and stretched to the PNG's size, against
    // the PNG: equal but for the decoders' and scalers' rounding (the two
    // scalers' filters differ at the sharp edges; another picture scores
    // far lower).
    const std::string shown = c.shown_size;
    const std::string scale = "scale=" + shown.substr(0, shown.find(',')) + ":" + shown.substr(shown.find(',') + 1);
    auto r = test::RunProgram("/usr/bin/ffmpeg", {"-v", "info", "-nostats", "-i", png, "-i", stream, "-lavfi",
                                                  "[1]" + scale + ",format=rgb24[s];[0]format=rgb24[p];[p][s]psnr",
                                                  "-f", "null", "-"});
    const size_t at = r.err.find("average:");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_GE(std::atof(r.err.c_str() + at + 8), 30.0);
  }
}

}  // namespace
}  // namespace mirvane
