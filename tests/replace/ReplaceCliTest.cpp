// mirvane-cli replace, run as a program: exit statuses, the log, the
// questions on stderr, and the firmware file.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "platform/DiskFiles.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the built program as a separate process against a composed two-picture firmware, then
// compares its exit status, its output and the bytes left on disk with what they should be. The
// fixture writes the firmware into one temporary directory and hands the program a second one
// through TMP, so leftovers can be told apart from results. Most expected files are computed by
// applying ExpectMpeg2Write to a copy of the composed bytes. googletest builds a new fixture for
// each test, so a test starts from an unmodified fw.bin, but runs within one test build on each
// other.
class ReplaceCliTest : public ::testing::Test {
 protected:
  // Puts the subcommand and the fixture's firmware path in front of the caller's options. A test
  // that needs another firmware or subcommand has to call RunProgram itself. Questions that no
  // option answers show up on stderr as [No].
  ProgramResult Replace(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"replace", firmware};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("mirvane-cli", all, "", {{"TMP", tmp.path()}});
  }

  TempDir files;
  TempDir tmp;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  // Must stay below files and f: members are initialised in declaration order, and this
  // initialiser uses both.
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
};

TEST_F(ReplaceCliTest, ReadyMadeStreamInPlace) {
  // A smaller picture than the old one: --force answers the format question.
  const Bytes small = ReadTestData("small_176x144.m2v");
  auto r = Replace({"--picture", "1", "--source", files.Write("new.m2v", small), "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Search complete!\nCustom MPEG file opened.\n"
                              "This video stream is 176x144, 25.00 fps; the original picture is 720x576, 25.00 fps.\n"
                              "Replacing the picture...\n"
                              "Completed! The old picture is replaced with the new!\n"
                              "The original firmware is kept as fw.bin.orig\n"
                              "All operations completed successfully!\n"
                              "==================================================\n"));
  // The firmware analysed again: where the picture now lies.
  EXPECT_THAT(r.out, EndsWith("MPEG2 Video 176x144 25.00 fps stream found at 0x00040020 - 0x000419CE,\n"
                              "fragmented on 0x07E0 blocks with 0x0020 gaps.\n"
                              "Picture data size is 0x194E (6478 bytes)\n"
                              "Spare space  0x7632 (30258 bytes) found.\n"
                              "---------------------- Picture #2 -----------------------------------\n"
                              "MPEG2 Video 720x480 29.97 fps stream found at 0x00080000 - 0x00086E7B,\n"
                              "non-fragmented.\n"
                              "Picture data size is 0x6E7B (28283 bytes)\n"
                              "Spare space  0x1770 (6000 bytes) found.\n"
                              "Search complete!\n"
                              "Analysed again: the new picture is picture 1, at 0x00040020 (6478 bytes), as written.\n"
                              "The firmware's pointer to it was found at 0x0006004C.\n"));
  EXPECT_EQ(r.err,
            "Move picture?: This image can be moved into unoccupied place in the flash. This can improve picture "
            "quality. Do You want to proceed? [No]\n"
            "Confirmation: This video stream's size or frame rate differs from the original! The player may show it "
            "wrongly or not at all. Do you want to proceed? [Yes]\n"
            "Completed!: Completed! Old picture is replaced with the new!  Analysed again: the new picture is picture 1, at "
            "0x00040020 (6478 bytes), as written. The firmware's pointer to it was found at 0x0006004C. The original "
            "firmware is kept as fw.bin.orig.\n");
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
  EXPECT_EQ(files.Read("fw.bin"), expected);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(ReplaceCliTest, MovedPictureIsFoundThereWithItsPointer) {
  auto r = Replace(
      {"--picture", "1", "--source", files.Write("new.m2v", ReadTestData("small_176x144.m2v")), "--move", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A second process analyses the file from scratch, so the result cannot come from anything the
  // replacing run remembered. The picture is still row 1 with 6478 bytes, but at 0x2050 instead of
  // 0x40020.
  auto grid = RunProgram("mirvane-cli", {"analyze", firmware, "--grid"}, "", {{"TMP", tmp.path()}});
  EXPECT_THAT(grid.out, ::testing::StartsWith("1*\tMPEG2 Video  176x 144, 25.00 fps\t0x00002050\t6478 B"));
}

TEST_F(ReplaceCliTest, LongerStreamNeedsForce) {
  // Row 2 has 28,283 bytes and 6,000 of spare; the stream, of the picture's
  // format, 32,800.
  const std::string source = files.Write("ntsc.m2v", SyntheticMpeg2Picture(720, 480, 0x24, 32800));
  // --no-spare limits the room to the old picture's 28283 bytes, so 32800 is 4517 too many and the
  // question is asked. Without --force it is answered No, and the run ends with status 1.
  auto declined = Replace({"--picture", "2", "--source", source, "--no-spare"});
  EXPECT_EQ(declined.status, 1);
  EXPECT_THAT(declined.out, EndsWith("Custom MPEG file opened.\nThis video larger then free space in the flash...\n"
                                     "Nothing was written.\n"));
  EXPECT_THAT(declined.err, HasSubstr("Confirmation: This videostream size larger then original! Replacing may be "
                                      "harmful. Do You want to proceed?  The stream is 4517 bytes longer than the "
                                      "room of 28283 bytes; it still ends inside the picture's area, in its spare "
                                      "space. [No]\n"));
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());

  // With the spare counted, the room is 28283 + 6000 = 34283 bytes, which leaves 1483 over. The
  // run succeeds without --force. It relies on the declined run above having left the firmware
  // untouched.
  EXPECT_EQ(Replace({"--picture", "2", "--source", source}).status, 0) << "fits with the spare";
  EXPECT_NE(files.Read("fw.bin"), f.fw.bytes());
}

TEST_F(ReplaceCliTest, ReadyMadeStreamsOfAnotherKindOrFormat) {
  // Row 1: PAL 720x576 at 25 fps, fragmented; an NTSC stream is 720x480 at 29.97.
  const Bytes pal = ReadTestData("pal_720x576.m2v");
  const Bytes ntsc = ReadTestData("ntsc_720x480.m2v");
  const std::string mismatch =
      "Confirmation: This video stream's size or frame rate differs from the original! The player may show it wrongly "
      "or not at all. Do you want to proceed?";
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
       "This video stream is 720x480, 29.97 fps; the original picture is 720x576, 25.00 fps.\n", mismatch + " [No]\n"},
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
    // In this table 1 means the source's content was refused, 2 that an option or row number was
    // unusable, and 4 that a file could not be read. The firmware has two pictures, so row 3 is
    // the first that does not exist.
    int status;
    const char* err;  // a part of stderr
  } cases[] = {
      {"no video in the source", {"--picture", "1", "--source", files.Write("x.m2v", Bytes(64, 0x47))}, 1,
       "ERROR!: The file do not contain any video!"},
      // A JPEG whose markers break off after its first segment.
      {"corrupted JPEG",
       {"--picture", "1", "--source",
        files.Write("x.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0x12, 0x34, 0x56})},
       1, "ERROR!: JPEG file corrupted!"},
      {"lossless JPEG",
       {"--picture", "1", "--source",
        files.Write("l.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0xFF, 0xC3, 0x00, 0x0B,
                                   8, 0, 16, 0, 16, 1, 1, 0x11, 0})},
       1, "ERROR!: l.jpg: this kind of JPEG is not supported (lossless or arithmetic-coded)!"},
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
    // Checked after each case, since later cases run on the same firmware and a failed run must
    // not have touched it.
    EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes()) << c.name;
  }
  // File only names a path and nothing is written there. A missing firmware gives the same status
  // 4 as a missing source.
  auto missing = RunProgram("mirvane-cli", {"replace", files.File("none.bin"), "--picture", "1", "--source", m2v}, "",
                            {{"TMP", tmp.path()}});
  EXPECT_EQ(missing.status, 4);
}

TEST_F(ReplaceCliTest, TwoRunsAtOnceNeverInterleave) {
  // Both runs analyse the file while this test holds its lock, then wait
  // for it. The first to get it writes; the second then finds the file
  // changed under it and refuses. (A run that came to analyse only after the
  // first one's commit works on the new file, so then both changes are in.)
  const Bytes small = ReadTestData("small_176x144.m2v");
  const std::string source = files.Write("new.m2v", small);
  // The three acceptable results are prepared before the runs start: only picture 1 replaced, only
  // picture 2 replaced, or both. The two writes touch different pictures, so their order does not
  // matter for the last one.
  Bytes first = f.fw.bytes(), second = f.fw.bytes(), both;
  ExpectMpeg2Write(first, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
  ExpectMpeg2Write(second, f.ntsc.stream_start, false, {}, 0, small, f.ntsc.area_end);
  both = first;
  ExpectMpeg2Write(both, f.ntsc.stream_start, false, {}, 0, small, f.ntsc.area_end);

  // Declared outside the block so that they outlive the lock. Each result is written by its own
  // thread and read only after the joins.
  ProgramResult a, b;
  std::thread run_a, run_b;
  {
    DiskFiles test_files;
    // Taken before either thread starts, so neither run can write early.
    const auto held = test_files.Lock(firmware);
    run_a = std::thread([&] { a = Replace({"--picture", "1", "--source", source, "--force"}); });
    run_b = std::thread([&] { b = Replace({"--picture", "2", "--source", source, "--force"}); });
    // Gives both processes time to start, analyse and reach the lock. It must stay shorter than
    // the time a run is willing to wait, or both would give up with status 4. Nothing guarantees
    // that both get that far, which is why two outcomes are accepted below.
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }  // the lock is released here
  // The joins come after the release. Joining while the lock is held would keep it from both runs
  // until they gave up.
  run_a.join();
  run_b.join();
  const Bytes now = files.Read("fw.bin");
  // Holds for both outcomes: when both runs succeed, the second must not replace the kept original
  // with the first run's result.
  EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
  if (a.status == 0 && b.status == 0) {
    EXPECT_EQ(now, both);
    return;
  }
  // Here at most one run succeeded. If neither did, this is false and b is treated as the winner,
  // so the status check on the winner reports the failure.
  const bool a_won = a.status == 0;
  const ProgramResult& lost = a_won ? b : a;
  EXPECT_EQ((a_won ? a : b).status, 0);
  EXPECT_EQ(lost.status, 4) << lost.err;
  EXPECT_THAT(lost.err, HasSubstr("is no longer the file that was analysed"));
  // The loser must leave no trace: the file has exactly the winner's change.
  EXPECT_EQ(now, a_won ? first : second);
}

TEST_F(ReplaceCliTest, ALockHeldThroughoutEndsTheRunWithNothingWritten) {
  DiskFiles test_files;
  // Kept until the test ends, so the run has to give up by itself instead of waiting forever.
  const auto held = test_files.Lock(firmware);
  auto r = Replace({"--picture", "1", "--source", files.Write("new.m2v", ReadTestData("small_176x144.m2v"))});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.err, HasSubstr("fw.bin: another program is changing this file"));
  // This is the first question a replacement asks in these tests, so its absence shows that the
  // lock is tried before the user is bothered.
  EXPECT_THAT(r.err, Not(HasSubstr("Move picture?"))) << "refused before any question";
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());
}

// The file is 0x8000 bytes long and the picture starts at 0x6000, leaving 8192 bytes to the end.
// The new stream has 28283, so it would end 28283 - 8192 = 20091 bytes past the end, the number in
// the message.
TEST_F(ReplaceCliTest, ForceNeverWritesPastTheEndOfTheFile) {
  FirmwareComposer near_end(0x8000, 0x90);
  near_end.FlashSignature();
  near_end.PlaceMpeg2(0x6000, ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  const std::string end_fw = files.Write("end.bin", near_end.bytes());
  auto r = RunProgram("mirvane-cli", {"replace", end_fw, "--picture", "1", "--source",
                                      files.Write("ntsc.m2v", ReadTestData("ntsc_720x480.m2v")), "--force"},
                      "", {{"TMP", tmp.path()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("ERROR!: The new stream does not fit into the firmware file: it would end 20091 "
                               "bytes past the end of the file. Nothing was written."));
  EXPECT_EQ(files.Read("end.bin"), near_end.bytes());
  // The refusal comes before the original is copied, so no backup may appear either.
  EXPECT_FALSE(std::filesystem::exists(files.File("end.bin.orig")));
}

TEST_F(ReplaceCliTest, TheOriginalIsKeptUnlessNoBackup) {
  const std::string source = files.Write("new.m2v", ReadTestData("small_176x144.m2v"));
  // The 176x144 stream is of another size than the pictures: --force accepts it.
  auto plain = Replace({"--picture", "1", "--source", source, "--no-backup", "--force"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.out, Not(HasSubstr(".orig")));
  EXPECT_FALSE(std::filesystem::exists(files.File("fw.bin.orig")));

  // Already contains the first replacement, so it differs from the composed firmware. The backup
  // must match this state: what is kept is the file as the run found it.
  const Bytes before = files.Read("fw.bin");
  // Picture 2 this time, so that the second run really changes the file and a backup taken after
  // the write would be noticed.
  auto kept = Replace({"--picture", "2", "--source", source, "--force"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_THAT(kept.out, HasSubstr("The original firmware is kept as fw.bin.orig\n"));
  EXPECT_EQ(files.Read("fw.bin.orig"), before);
}

TEST_F(ReplaceCliTest, SpecialFilesAndTheFirmwareAsOutputAreRefused) {
  const std::string fifo = files.File("fifo.bin");
  // An assertion, because the FIFO cases mean nothing without it. Opening a FIFO that has no
  // writer normally blocks, so the program has to check the file type before it opens the path for
  // reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A second name for the same file. Comparing paths would not reveal that pic.tga is the
  // firmware; the files themselves have to be compared. The tga case passes "pic", and the program
  // adds the extension.
  std::filesystem::create_hard_link(firmware, files.File("pic.tga"));
  std::filesystem::create_directory(files.File("dir"));
  const std::string m2v = files.Write("new.m2v", ReadTestData("small_176x144.m2v"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"FIFO as firmware", {"analyze", fifo}, "fifo.bin: is not a regular file"},
      {"device as firmware", {"extract", "/dev/zero", "--picture", "1", "--output", files.File("x.m2v")},
       "/dev/zero: is not a regular file"},
      {"FIFO as source", {"replace", firmware, "--picture", "1", "--source", fifo}, "fifo.bin: is not a regular file"},
      {"extract onto the firmware", {"extract", firmware, "--picture", "1", "--output", firmware},
       "fw.bin: is the firmware file itself"},
      {"tga onto the firmware", {"tga", firmware, "--picture", "1", "--output", files.File("pic")},
       "pic.tga: is the firmware file itself"},
      {"extract into a directory", {"extract", firmware, "--picture", "1", "--output", files.File("dir")},
       "dir: is a directory"},
  };
  for (const Case& c : cases) {
    // `timeout` only guards the test run: a program that waited on the FIFO
    // would otherwise hang it.
    std::vector<std::string> args = {"20", std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // On expiry `timeout` returns a status of its own, not 4, so a hanging program shows up as a
    // failed case after 20 seconds.
    auto r = RunProgram("/usr/bin/timeout", args, "", {{"TMP", tmp.path()}});
    EXPECT_EQ(r.status, 4) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.err)) << c.name;
    // Matters most for the cases that name the firmware as output: opening it for writing before
    // the check would already have emptied it.
    EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes()) << c.name;
  }
}

}  // namespace
}  // namespace mirvane::test
