#include "firmware/LoadFirmware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/ContentHash.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "firmware/AnalyseFirmware.h"
#include "support/FirmwareComposer.h"
#include "platform/DiskFiles.h"
#include "support/RecordingFrontEnd.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;

class LoadFirmwareTest : public ::testing::Test {
 protected:
  // A byte-swapped dump leaves its normalised copy under this fixed name; a dump in normal order
  // must leave no such file.
  std::string TmpBin() const { return JoinPath(work.path(), "$tmp.bin"); }

  test::TempDir files;
  test::TempDir work;
  FirmwareState state;
  test::RecordingFrontEnd ui;
  DiskFiles disk;

  FirmwareImage Load(const std::string& path) {
    return LoadFirmware(state, ui.Analysis(), disk, path, work.path());
  }
};

TEST_F(LoadFirmwareTest, ByteOrderIsDecidedByTheFirstTwoBytes) {
  struct Case {
    Bytes start;
    bool swapped;
    // The word is little-endian and taken after any swap: A1 FA on disk becomes FA A1 and reads
    // 0xA1FA. FA 00 matches a known start in one byte alone, so it stays unswapped and reads
    // 0x00FA.
    uint16_t first_word;
  } cases[] = {
      {{0xFA, 0xA1}, false, 0xA1FA}, {{0xA1, 0xFA}, true, 0xA1FA}, {{0x00, 0xBE}, false, 0xBE00},
      {{0xBE, 0x00}, true, 0xBE00},  {{0x12, 0x34}, false, 0x3412}, {{0xFA, 0x00}, false, 0x00FA},
  };
  for (const Case& c : cases) {
    Bytes bytes = {c.start[0], c.start[1], 0x11, 0x22, 0x33, 0x44};
    const std::string path = files.Write("fw.bin", bytes);
    // Without this, the copy made by a swapped case would still be there when the existence check
    // runs for the next, unswapped one.
    RemoveIfExists(TmpBin());
    FirmwareImage image = Load(path);
    EXPECT_EQ(state.ByteSwapped, c.swapped);
    EXPECT_EQ(static_cast<uint16_t>(state.FirstWord), c.first_word);
    EXPECT_EQ(std::vector<uint8_t>(image.bytes().begin(), image.bytes().end()),
              c.swapped ? test::Swapped(bytes) : bytes);
    EXPECT_EQ(FileExists(TmpBin()), c.swapped);
    if (c.swapped) {
      EXPECT_EQ(ReadWholeFile(TmpBin()), test::Swapped(bytes));
    }
    EXPECT_EQ(files.Read("fw.bin"), bytes) << "the chosen file is only read";
  }
}

// The normalisation on its own, on bytes already in memory: the image keeps
// its file's name, so later read errors still name the chosen file.
TEST_F(LoadFirmwareTest, NormalisationWorksOnTheImageAlone) {
  const Bytes swapped = {0xA1, 0xFA, 0x11, 0x22};
  FirmwareImage normalised = NormaliseByteOrder(state, ui.Analysis(), disk, FirmwareImage("dump.bin", swapped), work.path());
  EXPECT_EQ(normalised.file(), "dump.bin");
  EXPECT_THAT(std::vector<uint8_t>(normalised.bytes().begin(), normalised.bytes().end()),
              ElementsAre(0xFA, 0xA1, 0x22, 0x11));
  EXPECT_TRUE(state.ByteSwapped);
  EXPECT_EQ(ReadWholeFile(TmpBin()), Bytes({0xFA, 0xA1, 0x22, 0x11}));
  EXPECT_THAT(ui.log, ElementsAre("Firmware is byte-swapped, preparing for anlysis...", "Preparing done!"));

  ui.log.clear();
  FirmwareImage same = NormaliseByteOrder(state, ui.Analysis(), disk, FirmwareImage("flash.bin", Bytes{0xFA, 0xA1, 0x11}), work.path());
  EXPECT_THAT(std::vector<uint8_t>(same.bytes().begin(), same.bytes().end()), ElementsAre(0xFA, 0xA1, 0x11));
  EXPECT_FALSE(state.ByteSwapped);
  EXPECT_EQ(static_cast<uint16_t>(state.FirstWord), 0xA1FA);
  EXPECT_TRUE(ui.log.empty());
}

TEST_F(LoadFirmwareTest, TheContentHashIsTakenOnlyWhenAsked) {
  // Of the file's bytes as they are on disk, also for a byte-swapped dump;
  // from the mapped file, and from one read into memory (only one file is
  // mapped at a time: a second one open at once is read).
  for (const Bytes& bytes : {Bytes{0xFA, 0xA1, 1, 2, 3}, Bytes{0xA1, 0xFA, 1, 2}}) {
    const std::string path = files.Write("fw.bin", bytes);
    const std::string other = files.Write("other.bin", bytes);
    for (bool read_into_memory : {false, true}) {
      std::optional<FirmwareImage> held;
      if (read_into_memory) held = Load(other);
      const bool swapped = bytes[0] == 0xA1;  // its image is the normalised copy, never the mapping
      EXPECT_EQ(Load(path).mapped(), !read_into_memory && !swapped);
      EXPECT_EQ(state.Identity.content_hash, ContentHash(bytes));
      LoadFirmware(state, ui.Analysis(), disk, path, work.path(), /*hash_content=*/false);
      EXPECT_EQ(state.Identity.content_hash, 0u);
      EXPECT_EQ(state.Identity.size, static_cast<int64_t>(bytes.size())) << "the rest of the identity stays";
    }
  }
}

TEST_F(LoadFirmwareTest, LogsTheLoadingAndSetsNamesAndPanel) {
  const std::string path = files.Write("dump.v2.bin", {0xA1, 0xFA, 0, 0});
  state.PicturesFound = true;
  Load(path);
  EXPECT_THAT(ui.log, ElementsAre(std::string(50, '='), "Binary file loaded: dump.v2.bin. Analyzing...",
                                      "Firmware is byte-swapped, preparing for anlysis...", "Preparing done!"));
  EXPECT_EQ(state.FirmwarePath, path);
  EXPECT_EQ(state.FirmwareName, "dump.v2.bin");
  EXPECT_EQ(ui.panels[Panel::Firmware], "dump.v2.bin");
  EXPECT_FALSE(state.PicturesFound);
}

TEST_F(LoadFirmwareTest, ReadsPastTheEndAreErrorsNamingFileAndOffset) {
  struct Case {
    Bytes bytes;
    int64_t offset;
    size_t log_lines;  // written before the failure
  } cases[] = {
      {{}, 0, 2},
      {{0xFA}, 1, 2},
      {{0xA1, 0xFA, 0x01}, 3, 3},  // byte-swapped, odd length: the last pair
  };
  for (const Case& c : cases) {
    ui.log.clear();
    const std::string path = files.Write("bad.bin", c.bytes);
    try {
      Load(path);
      ADD_FAILURE() << "no error for " << c.bytes.size() << " bytes";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(ui.log.size(), c.log_lines);
    }
  }
}

TEST_F(LoadFirmwareTest, MissingFilesAndDirectoriesAreErrors) {
  EXPECT_THROW(Load(files.File("missing.bin")), IoError);
  EXPECT_THROW(Load(files.path()), IoError);
  EXPECT_TRUE(ui.log.empty());
}

TEST_F(LoadFirmwareTest, AnOddSwappedFileDoesNotLeaveAnEarlierCopyBehind) {
  Load(files.Write("a.bin", {0xA1, 0xFA, 1, 2}));
  ASSERT_TRUE(FileExists(TmpBin()));
  EXPECT_THROW(Load(files.Write("b.bin", {0xA1, 0xFA, 1})), IoError);
  // A failed load must also remove the copy of a.bin, or it could be mistaken for the normalised
  // b.bin.
  EXPECT_FALSE(FileExists(TmpBin()));
}

TEST_F(LoadFirmwareTest, AFileShortenedDuringTheAnalysisIsAReadError) {
  // Another program cuts the file down while the search runs over it: the
  // analysis must end with the error of a file changed while read, not
  // with the end of the program.
  test::FirmwareComposer fw(0x40000, 0x90);
  fw.FlashSignature().Erased(0x20000, 0x20000);
  const std::string path = files.Write("fw.bin", fw.bytes());
  class Cutting : public NullAnalysisListener {
   public:
    explicit Cutting(std::string p) : path_(std::move(p)) {}
    void Log(const std::string& line) override {
      // The listener is called synchronously, so the cut falls after the load and before the
      // search goes on. The text must match exactly: otherwise nothing is cut and the test ends in
      // "analysed".
      if (line == "Search of unoccupied space in the flash...") {
        // On a mapped file, touching a page beyond the new end raises SIGBUS instead of returning
        // an error, hence the need for a proper IoError.
        EXPECT_EQ(::truncate(path_.c_str(), 0x1000), 0);
      }
    }

   private:
    std::string path_;
  } cutting(path);
  try {
    AnalyseFirmware(state, cutting, disk, path, work.path());
    ADD_FAILURE() << "analysed";
  } catch (const IoError& e) {
    EXPECT_EQ(e.file(), path);
    EXPECT_THAT(e.reason(), ::testing::HasSubstr("changed while it was read"));
  }
}

}  // namespace
}  // namespace mirvane
