// A replacement that works from the bytes the analysis read writes exactly
// what one that reads the firmware file again writes, run after run.

#include <fcntl.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "ReplaceFixture.h"
#include "platform/DiskFiles.h"
#include "platform/IoError.h"

namespace mirvane::test {
namespace {

class ReplaceFromAnalysedBytesTest : public ReplaceTest {
 protected:
  struct Outcome {
    std::vector<ReplaceOutcome> outcomes;
    std::vector<std::vector<std::string>> logs;
    Bytes firmware_file;
    Bytes working_copy;
  };

  // Loads `bytes` as `name`, then replaces each (row, move) in turn with
  // `stream`, in one run.
  Outcome Run(bool from_analysed, const char* name, const Bytes& bytes, const Bytes& stream,
              const std::vector<std::pair<int, bool>>& steps) {
    from_analysed_bytes = from_analysed;
    Load(name, bytes);
    Choose("new.m2v", stream);
    Outcome out;
    for (const auto& [row, move] : steps) {
      session.selected = row - 1;
      out.outcomes.push_back(Replace(move, false));
      out.logs.push_back(ui.log);
      if (from_analysed && !state.ByteSwapped) {
        EXPECT_EQ(session.analysed.HeldBytes(), FirmwareBytes()) << "the bytes kept are the file as committed";
      }
    }
    out.firmware_file = FirmwareBytes();
    if (state.ByteSwapped) out.working_copy = ReadWholeFile(WorkingCopy());
    return out;
  }
};

TEST_F(ReplaceFromAnalysedBytesTest, WritesWhatReadingTheFileAgainWrites) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  struct Case {
    const char* name;
    const char* file;
    Bytes firmware;
    std::vector<std::pair<int, bool>> steps;
  } cases[] = {
      {"in place, then the other picture moved", "fw.bin", f.fw.bytes(), {{1, false}, {2, true}}},
      {"two moves", "fw.bin", f.fw.bytes(), {{1, true}, {2, true}}},
      {"update image", "fw.img", WithImgChecksum(f.fw.bytes()), {{1, false}, {1, false}}},
      {"byte-swapped", "fw.bin", Swapped(f.fw.bytes()), {{1, true}, {2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome read_again = Run(false, c.file, c.firmware, small, c.steps);
    const Outcome from_analysed = Run(true, c.file, c.firmware, small, c.steps);
    ASSERT_THAT(read_again.outcomes, ::testing::Each(ReplaceOutcome::Replaced));
    EXPECT_EQ(from_analysed.outcomes, read_again.outcomes);
    EXPECT_EQ(from_analysed.logs, read_again.logs);
    EXPECT_EQ(from_analysed.firmware_file, read_again.firmware_file);
    EXPECT_EQ(from_analysed.working_copy, read_again.working_copy);
    EXPECT_NE(from_analysed.firmware_file, c.firmware);
  }
}

TEST_F(ReplaceFromAnalysedBytesTest, AFailedReplacementLeavesTheNextOneToReadTheFile) {
  // The first replacement fails at its commit after the bytes went into its
  // write; the second one must not work from them.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  class FailingRename : public DiskFiles {
   public:
    void Rename(const std::string& from, const std::string& to) override {
      if (to.ends_with("fw.bin")) throw IoError(to, std::nullopt, "injected failure");
      DiskFiles::Rename(from, to);
    }
  } failing;
  EXPECT_THROW(Replace(false, false, failing), IoError);
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  EXPECT_FALSE(session.analysed.HoldsBytes());
  ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  Bytes expected = f.fw.bytes();
  ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, ReadTestData("small_176x144.m2v"),
                   f.pal.area_end);
  EXPECT_EQ(FirmwareBytes(), expected);
}

TEST_F(ReplaceFromAnalysedBytesTest, AJpegForAPictureWithoutRoomEndsAtOnceWithItsOwnMessage) {
  // A picture whose room comes out at 0 bytes (nothing of it may be
  // overwritten): no converter or encoder runs, and the message says why.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("photo.jpg", ReadTestData("photo_640x480.jpg"));
  state.Pictures[0].DataSize = 0;
  state.Pictures[0].SpareSize = 0;
  const std::string error = "There is no room for a new picture here: its room is 0 bytes. Nothing was converted.";
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::NoResult);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, error);
  EXPECT_EQ(ui.messages[0].caption, "ERROR!");
  EXPECT_THAT(ui.log, ::testing::ElementsAre("ERROR! " + error));
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
}

TEST_F(ReplaceFromAnalysedBytesTest, TheKeptBytesAreUsedOnlyForTheFileTheyCameFrom) {
  // After a replacement the session keeps the committed bytes; one byte of
  // the file changed behind its back, its size and time as before, and the
  // next replacement refuses to write.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  ASSERT_EQ(Replace(false, false), ReplaceOutcome::Replaced);
  ASSERT_TRUE(session.analysed.HoldsBytes());
  Bytes changed = FirmwareBytes();
  changed[0x100] ^= 0x01;
  struct stat before {};
  ASSERT_EQ(::stat(firmware.c_str(), &before), 0);
  WriteWholeFile(firmware, changed);
  const timespec times[2] = {before.st_mtim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, firmware.c_str(), times, 0), 0);
  session.selected = 1;
  try {
    Replace(false, false);
    ADD_FAILURE() << "written";
  } catch (const IoError& e) {
    EXPECT_THAT(e.reason(), ::testing::HasSubstr("is no longer the file that was analysed"));
  }
  EXPECT_EQ(FirmwareBytes(), changed);
}

}  // namespace
}  // namespace mirvane::test
