// mirvane-cli replace, run as a program: exit statuses, the log, the
// questions on stderr, and the firmware file.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "support/RunProgram.h"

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
  const Bytes small = ReadTestData("small_176x144.m2v");
  auto r = Replace({"--picture", "1", "--source", files.Write("new.m2v", small)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, EndsWith("Search complete!\nCustom MPEG file opened.\nReplacing the picture...\n"
                              "Completed! The old picture is replaced with the new!\n"
                              "All operations completed successfully!\n"));
  EXPECT_EQ(r.err,
            "Move picture?: This image can be moved into unoccupied place in the flash. This can improve picture "
            "quality. Do You want to proceed? [No]\n"
            "Completed!: Completed! Old picture is replaced with the new!\n");
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
  EXPECT_EQ(files.Read("fw.bin"), expected);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ReplaceCliTest, MovedPictureIsFoundThereWithItsPointer) {
  auto r = Replace({"--picture", "1", "--source", files.Write("new.m2v", ReadTestData("small_176x144.m2v")), "--move"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto grid = RunProgram("mirvane-cli", {"analyze", firmware, "--grid"}, "", {{"TMP", tmp.path()}});
  EXPECT_THAT(grid.out, ::testing::StartsWith("1*\tMPEG2 Video  176x 144, 25.00 fps\t0x00002050\t6478 B"));
}

TEST_F(ReplaceCliTest, LongerStreamNeedsForce) {
  // Row 2 has 28,283 bytes and 6,000 of spare; the PAL stream 32,800.
  const std::string source = files.Write("pal.m2v", ReadTestData("pal_720x576.m2v"));
  auto declined = Replace({"--picture", "2", "--source", source, "--no-spare"});
  EXPECT_EQ(declined.status, 1);
  EXPECT_THAT(declined.out, EndsWith("Custom MPEG file opened.\nThis video larger then free space in the flash...\n"));
  EXPECT_THAT(declined.err, HasSubstr("Confirmation: This videostream size larger then original! Replacing may be "
                                      "harmful. Do You want to proceed? [No]\n"));
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());

  EXPECT_EQ(Replace({"--picture", "2", "--source", source}).status, 0) << "fits with the spare";
  EXPECT_NE(files.Read("fw.bin"), f.fw.bytes());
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
