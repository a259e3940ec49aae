// Replace Image never writes a damaged firmware: it writes only into the file
// that was analysed and holds its lock, an in-place stream never passes the
// picture's area unasked nor the end of the file at all, inputs that are no
// regular files are refused, and the original is kept beside the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "ReplaceFixture.h"
#include "platform/Cancellation.h"
#include "commands/ChooseReplacement.h"
#include "firmware/AnalyseFirmware.h"
#include "platform/DiskFiles.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "replace/ApplyReplacement.h"
#include "replace/Room.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kLonger = "This video larger then free space in the flash...";
constexpr const char* kRisk = "Continue to replace on you own risk!";
// The tests expect this text, two carriage returns and then the detail of the case, compared as
// one string.
constexpr const char* kQuestion =
    "This videostream size larger then original!\rReplacing may be harmful. Do You want to proceed?";

// The disk's files, running `hook` once when the new stream is read: that is
// after the lock and every question, right before the write.
class HookedFiles : public DiskFiles {
 public:
  std::function<void()> hook;
  Bytes Read(const std::string& path) override {
    // The exchange empties the member before the call, so a second read of a stream does not run
    // the hook again. The suffix keeps reads of the firmware file from setting it off.
    if (hook && path.ends_with(".m2v")) std::exchange(hook, nullptr)();
    return DiskFiles::Read(path);
  }
};

// Sets access and modification time alike. It returns void because ASSERT_EQ leaves the function
// on failure without a value.
void SetModified(const std::string& path, const timespec& when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Keeps the nanoseconds, so that SetModified can restore the time exactly. If stat fails, the test
// is marked failed and the zeroed time is returned.
timespec Modified(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim;
}

class ReplaceGuardTest : public ReplaceTest {
 protected:
  // canonical resolves symbolic links and throws when the file does not exist, so the firmware
  // must be on disk when this is called.
  std::string Backup() const { return BackupName(std::filesystem::canonical(firmware).string()); }
};

TEST_F(ReplaceGuardTest, AFileChangedSinceTheAnalysisIsNotWritten) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes stream = ReadTestData("small_176x144.m2v");
  Bytes other = f.fw.bytes();
  other[0x100] ^= 0x01;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    Bytes content;  // what the file holds afterwards
  } cases[] = {
      {"one byte changed, size and time as before",
       [&](const std::string& path) {
         const timespec before = Modified(path);
         WriteWholeFile(path, other);
         SetModified(path, before);
       },
       other},
      {"the same bytes in another file renamed over it",
       [&](const std::string& path) { std::filesystem::rename(files.Write("copy.bin", f.fw.bytes()), path); },
       f.fw.bytes()},
      {"the same bytes, touched",
       [&](const std::string& path) { SetModified(path, timespec{Modified(path).tv_sec + 5, 0}); }, f.fw.bytes()},
      {"shortened by a byte",
       [&](const std::string& path) { std::filesystem::resize_file(path, f.fw.size() - 1); },
       Bytes(f.fw.bytes().begin(), f.fw.bytes().end() - 1)},
  };
  for (const Case& c : cases) {
    for (int way = 0; way < 4; ++way) {
      const bool move = way % 2 != 0;
      // From the bytes the analysis read (the file only hashed), or reading it again.
      from_analysed_bytes = way < 2;
      SCOPED_TRACE(std::string(c.name) + (move ? ", moved" : ", in place") +
                   (from_analysed_bytes ? ", from the analysed bytes" : ", read again"));
      Load("fw.bin", f.fw.bytes());
      Choose("new.m2v", stream);
      const uint32_t free_before = state.FreeSpaceAddr;
      HookedFiles hooked;
      hooked.hook = [&] { c.change(firmware); };
      try {
        Replace(move, false, hooked);
        ADD_FAILURE() << "written";
      } catch (const IoError& e) {
        EXPECT_EQ(e.file(), firmware);
        EXPECT_THAT(e.reason(), HasSubstr("is no longer the file that was analysed"));
      }
      EXPECT_EQ(FirmwareBytes(), c.content);
      EXPECT_FALSE(std::filesystem::exists(Backup()));
      EXPECT_THAT(ui.log, Not(Contains(kCompleted)));
      EXPECT_EQ(state.FreeSpaceAddr, free_before);
    }
  }
}

// A replacement alters the very file whose identity is checked. Unless the state takes over the
// identity of the committed file, the second move would be refused as a change from outside.
TEST_F(ReplaceGuardTest, ItsOwnCommitKeepsTheFileKnownForTheNextReplacement) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", small);
  ASSERT_EQ(Replace(true, false), ReplaceOutcome::Replaced);
  // The selection counts from 0, so this is the second picture. The stream chosen above stays in
  // the session and is used again.
  session.selected = 1;
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::Replaced) << "the second move of the same run";
  const FirmwareState again = Reanalyse();
  EXPECT_EQ(again.Identity, state.Identity);
}

TEST_F(ReplaceGuardTest, AnotherHolderOfTheLockKeepsItOutBeforeAnyQuestion) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  DiskFiles other, impatient(100);
  {
    const auto held = other.Lock(firmware);
    try {
      Replace(true, true, impatient);
      ADD_FAILURE() << "written while another program held the lock";
    } catch (const IoError& e) {
      EXPECT_THAT(e.reason(), HasSubstr("another program is changing this file"));
    }
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  }
  EXPECT_EQ(Replace(false, false, impatient), ReplaceOutcome::Replaced) << "once it is free";
}

// A fragmented picture whose area ends 20 bytes into a gap: the analysis'
// spare counts 18 of those gap bytes as data. The picture's own sector table
// lies 4 bytes behind the area.
struct GapEndFirmware {
  FirmwareComposer fw = FlashImage(0x40000);
  Mpeg2Placement pal;
  uint32_t record;
};

// The 5000 stream bytes take two gaps, which makes 5064; 2 zeros and 533 pairs add 1068 and end
// the area at 6132. The third block ends at 3 * 2016 + 2 * 32 = 6112, hence the 20 bytes of gap.
// The fill is placed first because the table's place depends on where the area ends.
GapEndFirmware ComposeGapEnd() {
  GapEndFirmware g;
  g.pal = g.fw.PlaceMpeg2(0x4020, SyntheticMpeg2(720, 576, 0x23, 5000),
                          {.gap = Gap32(), .block_size = 2016, .zero_fill = 2, .b9_pairs = 533});
  g.record = AddReference(g.fw, g.pal, static_cast<uint32_t>(g.pal.area_end) + 4);
  return g;
}

TEST_F(ReplaceGuardTest, InPlaceTheStreamStaysInsideTheAreaUnlessTheUserAccepts) {
  const GapEndFirmware g = ComposeGapEnd();
  Load("fw.bin", g.fw.bytes());
  const PictureRecord& p = state.Pictures[0];
  ASSERT_EQ(p.AreaEnd, g.pal.area_end);
  ASSERT_EQ(p.AreaEnd - p.StreamStart, 6132u);  // 20 bytes into the third gap
  ASSERT_EQ(p.DataSize + p.SpareSize, 6066);
  ASSERT_EQ(p.RefRecordAddr, g.record);
  ASSERT_EQ(RoomInPlace(p, true), 6048) << "three full blocks: the rest of the area is gap";

  struct Case {
    const char* name;
    size_t length;
    bool use_spare;
    bool force;
    const char* detail;  // nothing: no question
    bool written;
  } cases[] = {
      {"exactly the room", 6048, true, false, nullptr, true},
      {"one byte over: the fourth block's first byte follows a gap", 6049, true, false,
       "The stream is 1 bytes longer than the room of 6048 bytes: it would run 13 bytes past the picture's area, "
       "over data the analysis does not know and the pointer records of picture #1.",
       false},
      {"the room the analysis' spare gave", 6066, true, false,
       "The stream is 18 bytes longer than the room of 6048 bytes: it would run 30 bytes past the picture's area, "
       "over data the analysis does not know and the pointer records of picture #1.",
       false},
      {"accepted at the user's risk: written as laid out, the file as long as before", 6100, true, true,
       "The stream is 52 bytes longer than the room of 6048 bytes: it would run 64 bytes past the picture's area, "
       "over data the analysis does not know and the pointer records of picture #1.",
       true},
      {"without the spare, inside the area", 5500, false, false,
       "The stream is 500 bytes longer than the room of 5000 bytes; it still ends inside the picture's area, in "
       "its spare space.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("fw.bin", g.fw.bytes());
    const Bytes stream = SyntheticMpeg2Picture(720, 576, 0x23, c.length);
    Choose("new.m2v", stream);
    session.options.use_spare = c.use_spare;
    const ReplaceOutcome outcome = Replace(false, c.force);
    EXPECT_EQ(outcome, c.written ? ReplaceOutcome::Replaced : ReplaceOutcome::NoResult);
    if (c.detail) {
      ASSERT_EQ(ui.questions.size(), 1u);
      EXPECT_EQ(ui.questions[0].caption, "Confirmation");
      EXPECT_EQ(ui.questions[0].text, std::string(kQuestion) + "\r\r" + c.detail);
      EXPECT_FALSE(ui.questions[0].default_yes);
      EXPECT_EQ(ui.log.front(), kLonger);
    } else {
      EXPECT_TRUE(ui.questions.empty());
    }
    Bytes expected = g.fw.bytes();
    if (c.written) ExpectMpeg2Write(expected, g.pal.stream_start, false, Gap32(), 2016, stream, g.pal.area_end);
    EXPECT_EQ(FirmwareBytes(), expected);
  }
}

TEST_F(ReplaceGuardTest, MovedTheQuestionTellsWhatLiesBehindTheUnoccupiedArea) {
  // The erased area runs from 0x2030 to 0x20000; code the analysis does not
  // know follows it. The write: a gap, 123,912 stream bytes and 61 gaps, the
  // fill to 62 sectors and their table, 4,392 bytes past 0x20000. Declined:
  // nothing written.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  const int32_t room = MovedRoom(state.Pictures[0], state.FreeSpaceSize);
  Choose("new.m2v", SyntheticMpeg2Picture(720, 576, 0x23, static_cast<size_t>(room) + 5000));
  EXPECT_EQ(Replace(true, false), ReplaceOutcome::NoResult);
  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_THAT(ui.questions[1].text,
              ::testing::EndsWith("\r\rThe stream is 5000 bytes longer than the room of " + std::to_string(room) +
                                  " bytes: it would run 4392 bytes past the unoccupied area, over data the analysis "
                                  "does not know."));
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
}

TEST_F(ReplaceGuardTest, AStreamThatWouldPassTheEndOfTheFileIsRefusedEvenForced) {
  // A contiguous picture near the end; the NTSC stream would need 20 KiB more
  // than the file has. Cut off at the end it would be a broken picture, and
  // the file would grow: refused, with or without the byte swap.
  FirmwareComposer fw(0x8000, 0x90);
  fw.FlashSignature();
  fw.PlaceMpeg2(0x6000, ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "byte-swapped" : "natural");
    const Bytes original = swapped ? Swapped(fw.bytes()) : fw.bytes();
    Load("fw.bin", original);
    // A stream of the picture's own format, as long as the NTSC picture.
    Choose("new.m2v", SyntheticMpeg2Picture(176, 144, 0x23, 28283));
    EXPECT_EQ(Replace(false, true), ReplaceOutcome::NoResult);
    const std::string error =
        "The new stream does not fit into the firmware file: it would end 20091 bytes past the end of the file. "
        "Nothing was written.";
    EXPECT_THAT(ui.log, ElementsAre(kLonger, "ERROR! " + error));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "ERROR!");
    EXPECT_EQ(ui.messages[0].text, error);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(FirmwareBytes(), original);
    EXPECT_FALSE(std::filesystem::exists(Backup()));
  }
}

TEST_F(ReplaceGuardTest, WhatAKilledRunLeftBesideTheFileGoesWithTheNextReplacement) {
  // Yields the number of a process that has surely ended. The child must be waited for, because an
  // ended but unreaped process still counts as existing.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of buffers inherited from the test program,
  // which would otherwise run twice.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  // The name carries the firmware's file name and the process number, and the process behind it is
  // gone. Written after Load, so the replacement is what meets it.
  const std::string leftover = files.Write(".fw.bin.mirvane-" + std::to_string(child) + "-Q7w2Zx", f.fw.bytes());
  Choose("new.m2v", SyntheticMpeg2Picture(720, 576, 0x23, 3000));
  ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(ReplaceGuardTest, BackingOutOfTheMoveQuestionWritesNothing) {
  // Cancel (Escape, the box's close button) is no choice of where to write:
  // the command stops before any conversion or write.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", SyntheticMpeg2Picture(720, 576, 0x23, 3000));
  ui.cancel = {Question::MoveIntoFreeSpace};
  EXPECT_THROW(Replace(false, false), Cancelled);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].caption, "Move picture?");
  EXPECT_THAT(ui.log, Not(Contains(kReplacing)));
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  EXPECT_FALSE(std::filesystem::exists(Backup()));

  // Yes and No keep their meaning.
  ui.cancel.clear();
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  EXPECT_EQ(Reanalyse().Pictures[0].StreamStart, f.pal.stream_start);
}

TEST_F(ReplaceGuardTest, TheOriginalIsKeptOnceBesideTheFile) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  const std::string kept = "The original firmware is kept as fw.bin.orig";
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "byte-swapped" : "natural");
    const Bytes original = swapped ? Swapped(f.fw.bytes()) : f.fw.bytes();
    Load("fw.bin", original);
    Choose("new.m2v", small);
    ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
    EXPECT_EQ(ReadWholeFile(Backup()), original);
    EXPECT_EQ(ui.log.end()[-2], kept);
    EXPECT_EQ(ui.log.back(), kAllDone);
    const Bytes once = FirmwareBytes();

    session.selected = 1;
    ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
    EXPECT_NE(FirmwareBytes(), once);
    EXPECT_EQ(ReadWholeFile(Backup()), original) << "never overwritten";
    EXPECT_THAT(ui.log, Not(Contains(kept)));
    std::filesystem::remove(Backup());
  }

  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", small);
  session.options.keep_backup = false;
  ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  EXPECT_FALSE(std::filesystem::exists(Backup()));
  EXPECT_THAT(ui.log, ElementsAre("This video stream is 176x144, 25.00 fps; the original picture is 720x576, 25.00 fps.",
                                      kReplacing, kCompleted, kAllDone));
}

TEST_F(ReplaceGuardTest, OtherNamesOfTheFileKeepTheOldContentAndTheLogSaysSo) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  std::filesystem::create_hard_link(firmware, files.File("other.bin"));
  const std::string value = "vendor";
  const bool attributes = ::setxattr(firmware.c_str(), "user.origin", value.data(), value.size(), 0) == 0;
  ::chmod(firmware.c_str(), 0604);
  Load("fw.bin", f.fw.bytes());  // analysed as it is now, with its link and attribute
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  EXPECT_EQ(files.Read("other.bin"), f.fw.bytes());
  EXPECT_NE(FirmwareBytes(), f.fw.bytes());
  EXPECT_THAT(ui.log, Contains("Note: fw.bin has 1 other hard link(s); they keep the old content"));
  struct stat st {};
  ASSERT_EQ(::stat(firmware.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  if (attributes) {
    char got[16] = {};
    EXPECT_EQ(::getxattr(firmware.c_str(), "user.origin", got, sizeof got), static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got), value);
  }
}

TEST_F(ReplaceGuardTest, SpecialAndOversizedFilesAreRefusedBeforeTheyAreRead) {
  const std::string fifo = files.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = files.File("huge.bin");
  { std::filesystem::resize_file(files.Write("huge.bin", {}), int64_t{1} << 31); }  // sparse: no disk used
  struct Case {
    std::string path;
    const char* reason;
  } firmware_cases[] = {
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
      {files.path(), "is a directory, not a file"},
      {huge, "is 2147483648 bytes long; firmware files are smaller than 2 GiB"},
  };
  for (const Case& c : firmware_cases) {
    FirmwareState fresh;
    try {
      AnalyseFirmware(fresh, ui.Analysis(), t.files, c.path, session.work_dir);
      ADD_FAILURE() << c.path << " analysed";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), c.path);
      EXPECT_THAT(e.reason(), HasSubstr(c.reason)) << c.path;
    }
  }

  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  const std::string larger = files.Write("larger.m2v", Bytes(f.fw.size() + 1, 0x47));
  Case source_cases[] = {
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
  };
  for (const Case& c : source_cases) {
    session.image_opened = false;
    try {
      ChooseReplacement(session, ui, c.path);
      ADD_FAILURE() << c.path << " chosen";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), c.path);
      EXPECT_THAT(e.reason(), HasSubstr(c.reason)) << c.path;
    }
    EXPECT_FALSE(session.image_opened);
  }
  // A source larger than the firmware is a refused input, not a failed read:
  // told in a box and the log, nothing chosen.
  const std::string too_large =
      "larger.m2v is larger than the firmware (1048577 bytes against 1048576); no picture of it can be that large.";
  EXPECT_FALSE(ChooseReplacement(session, ui, larger));
  EXPECT_FALSE(session.image_opened);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, too_large);
  EXPECT_EQ(ui.log.back(), "ERROR! " + too_large);

  // A source that became a FIFO after it was chosen is refused before any
  // program could wait on it.
  Choose("new.jpg", ReadTestData("photo_640x480.jpg"));
  const std::string chosen = session.source.Path;
  std::filesystem::remove(chosen);
  ASSERT_EQ(::mkfifo(chosen.c_str(), 0600), 0);
  EXPECT_THROW(Replace(false, false), IoError);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
}

}  // namespace
}  // namespace mirvane::test
