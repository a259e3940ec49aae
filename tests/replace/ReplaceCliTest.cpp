// mirvane-cli replace, run as a program: exit statuses, the log, the
// questions on stderr, and the firmware file.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class ReplaceCliTest : public ::testing::Test {
 protected:
  ProgramResult Replace(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"replace", firmware};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("mirvane-cli", all, "", {{"TMP", tmp.path()}});
  }

  TempDir files;
  TempDir tmp;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
};

TEST_F(ReplaceCliTest, ReadyMadeStreamInPlace) {
  // A smaller picture than the old one: --force answers the format question.
  const Bytes small = ReadTestData("small_176x144.m2v");
  auto r = Replace({"--picture", "1", "--source", files.Write("new.m2v", small), "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, EndsWith("Search complete!\nCustom MPEG file opened.\n"
                              "This videostream is 176x144, 25.00 fps; the original picture is 720x576, 25.00 fps.\n"
                              "Replacing the picture...\n"
                              "Completed! The old picture is replaced with the new!\n"
                              "All operations completed successfully!\n"));
  EXPECT_EQ(r.err,
            "Move picture?: This image can be moved into unoccupied place in the flash. This can improve picture "
            "quality. Do You want to proceed? [No]\n"
            "Confirmation: This videostream size or frame rate differs from the original! The player may show it "
            "wrongly or not at all. Do You want to proceed? [Yes]\n"
            "Completed!: Completed! Old picture is replaced with the new!\n");
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
  EXPECT_EQ(files.Read("fw.bin"), expected);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ReplaceCliTest, MovedPictureIsFoundThereWithItsPointer) {
  auto r = Replace(
      {"--picture", "1", "--source", files.Write("new.m2v", ReadTestData("small_176x144.m2v")), "--move", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto grid = RunProgram("mirvane-cli", {"analyze", firmware, "--grid"}, "", {{"TMP", tmp.path()}});
  EXPECT_THAT(grid.out, ::testing::StartsWith("1*\tMPEG2 Video  176x 144, 25.00 fps\t0x00002050\t6478 B"));
}

TEST_F(ReplaceCliTest, LongerStreamNeedsForce) {
  // Row 2 has 28,283 bytes and 6,000 of spare; the stream, of the picture's
  // format, 32,800.
  const std::string source = files.Write("ntsc.m2v", SyntheticMpeg2Picture(720, 480, 0x24, 32800));
  auto declined = Replace({"--picture", "2", "--source", source, "--no-spare"});
  EXPECT_EQ(declined.status, 1);
  EXPECT_THAT(declined.out, EndsWith("Custom MPEG file opened.\nThis video larger then free space in the flash...\n"));
  EXPECT_THAT(declined.err, HasSubstr("Confirmation: This videostream size larger then original! Replacing may be "
                                      "harmful. Do You want to proceed? [No]\n"));
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());

  EXPECT_EQ(Replace({"--picture", "2", "--source", source}).status, 0) << "fits with the spare";
  EXPECT_NE(files.Read("fw.bin"), f.fw.bytes());
}

TEST_F(ReplaceCliTest, ReadyMadeStreamsOfAnotherKindOrFormat) {
  // Row 1: PAL 720x576 at 25 fps, fragmented; an NTSC stream is 720x480 at 29.97.
  const Bytes pal = ReadTestData("pal_720x576.m2v");
  const Bytes ntsc = ReadTestData("ntsc_720x480.m2v");
  const std::string mismatch =
      "Confirmation: This videostream size or frame rate differs from the original! The player may show it wrongly "
      "or not at all. Do You want to proceed?";
  struct Case {
    const char* name;
    Bytes source;
    bool force;
    int status;
    std::string out_end;  // the end of the log
    std::string err;      // a part of stderr
  } cases[] = {
      {"MPEG-4 stream", ReadTestData("pal_720x576.m4v"), true, 1,
       "ERROR! The file contains MPEG4 video, but the picture is MPEG2!\n",
       "ERROR!: The file contains MPEG4 video, but the picture is MPEG2!\n"},
      {"cut short", Bytes(pal.begin(), pal.begin() + 20000), true, 1,
       "ERROR! The file does not contain a complete MPEG2 stream: it does not end with the sequence end code "
       "00 00 01 B7!\n",
       "ERROR!: The file does not contain a complete MPEG2 stream"},
      {"other size and rate, declined", ntsc, false, 1,
       "This videostream is 720x480, 29.97 fps; the original picture is 720x576, 25.00 fps.\n", mismatch + " [No]\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--picture", "1", "--source", files.Write("new.m2v", c.source)};
    if (c.force) args.push_back("--force");
    auto r = Replace(args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_THAT(r.out, EndsWith(c.out_end)) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << c.name;
    EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes()) << c.name;
  }

  auto forced = Replace({"--picture", "1", "--source", files.Write("new.m2v", ntsc), "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_THAT(forced.err, HasSubstr(mismatch + " [Yes]\n"));
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, ntsc, f.pal.area_end);
  EXPECT_EQ(files.Read("fw.bin"), expected);

  // An MPEG-2 stream meets the MPEG-4 start-code check, but is refused.
  const Mpeg4Firmware m4 = ComposeMpeg4Firmware(false);
  const std::string m4_firmware = files.Write("fw4.bin", m4.fw.bytes());
  auto r = RunProgram("mirvane-cli", {"replace", m4_firmware, "--picture", "1", "--source", files.Write("new.m2v", pal),
                                      "--force"},
                      "", {{"TMP", tmp.path()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("ERROR!: The file contains MPEG2 video, but the picture is MPEG4!\n"));
  EXPECT_EQ(files.Read("fw4.bin"), m4.fw.bytes());
}

TEST_F(ReplaceCliTest, ExitStatuses) {
  const std::string m2v = files.Write("new.m2v", ReadTestData("small_176x144.m2v"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;  // a part of stderr
  } cases[] = {
      {"no video in the source", {"--picture", "1", "--source", files.Write("x.m2v", Bytes(64, 0x47))}, 1,
       "ERROR!: The file do not contain any video!"},
      {"corrupted JPEG", {"--picture", "1", "--source", files.Write("x.jpg", ReadTestData("photo_progressive.jpg"))}, 1,
       "ERROR!: JPEG file corrupted!"},
      {"no such row", {"--picture", "3", "--source", m2v}, 2, "no picture 3"},
      {"no source", {"--picture", "1"}, 2, "--source"},
      {"colour depth", {"--picture", "1", "--source", m2v, "--colors", "32"}, 2, "--colors"},
      {"rotation", {"--picture", "1", "--source", m2v, "--rotate", "45"}, 2, "--rotate"},
      {"missing source stream", {"--picture", "1", "--source", files.File("none.m2v")}, 4, "none.m2v"},
  };
  for (const Case& c : cases) {
    auto r = Replace(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << c.name;
    EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes()) << c.name;
  }
  auto missing = RunProgram("mirvane-cli", {"replace", files.File("none.bin"), "--picture", "1", "--source", m2v}, "",
                            {{"TMP", tmp.path()}});
  EXPECT_EQ(missing.status, 4);
}

}  // namespace
}  // namespace mirvane::test
