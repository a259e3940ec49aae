// What Replace Image does to the files: the byte-swapped firmware and its
// working copy, permission bits and links, and all-or-nothing writing when
// any step fails.

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "platform/FileIo.h"
#include "platform/ContentHash.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "firmware/AnalyseFirmware.h"
#include "platform/DiskFiles.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::ElementsAre;
using ::testing::Not;

// Every file of a directory with its content.
std::map<std::string, Bytes> Snapshot(const std::string& dir) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  return files;
}

// The disk's file layer, failing at chosen steps: every call but Remove is a
// step, counted from 0.
class FailingFiles : public DiskFiles {
 public:
  explicit FailingFiles(std::set<int> fail_at) : fail_at_(std::move(fail_at)) {}
  int steps() const { return steps_; }

  Bytes Read(const std::string& path) override { return Step(path), DiskFiles::Read(path); }
  uint64_t HashOf(const std::string& path) override { return Step(path), DiskFiles::HashOf(path); }
  Bytes ReadHashed(const std::string& path, uint64_t& hash) override {
    return Step(path), DiskFiles::ReadHashed(path, hash);
  }
  std::string WritablePath(const std::string& path) override { return Step(path), DiskFiles::WritablePath(path); }
  std::string WriteTemporary(const std::string& target, const Bytes& bytes) override {
    return Step(target), DiskFiles::WriteTemporary(target, bytes);
  }
  std::string KeepCopy(const std::string& path) override { return Step(path), DiskFiles::KeepCopy(path); }
  void Rename(const std::string& from, const std::string& to) override {
    Step(to);
    DiskFiles::Rename(from, to);
  }
  void RenameNew(const std::string& from, const std::string& to) override {
    Step(to);
    DiskFiles::RenameNew(from, to);
  }
  std::unique_ptr<FileLock> Lock(const std::string& path) override { return Step(path), DiskFiles::Lock(path); }

 private:
  void Step(const std::string& path) {
    if (fail_at_.count(steps_++) != 0) throw IoError(path, std::nullopt, "injected failure");
  }
  std::set<int> fail_at_;
  int steps_ = 0;
};

class ReplaceFilesTest : public ReplaceTest {};

// Reads the firmware back with one byte changed once a replacement has
// committed it: the file then holds something else than what was written.
class ChangedAfterCommit : public DiskFiles {
 public:
  explicit ChangedAfterCommit(size_t at) : at_(at) {}

  Bytes Read(const std::string& path) override {
    Bytes bytes = DiskFiles::Read(path);
    if (committed_ && BaseName(path) == "fw.bin") bytes.at(at_) ^= 0xFF;
    return bytes;
  }
  Bytes ReadHashed(const std::string& path, uint64_t& content_hash) override {
    Bytes bytes = Read(path);
    content_hash = ContentHash(bytes);
    return bytes;
  }
  // Read, never mapped: the change is made in what is read.
  std::unique_ptr<MappedFile> MapForReading(const std::string& path) override {
    return committed_ ? nullptr : DiskFiles::MapForReading(path);
  }
  void Rename(const std::string& from, const std::string& to) override {
    DiskFiles::Rename(from, to);
    if (BaseName(to) == "fw.bin") committed_ = true;
  }

 private:
  size_t at_;
  bool committed_ = false;
};

TEST_F(ReplaceFilesTest, APictureTheNewAnalysisDoesNotFindAsWrittenIsAnError) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  struct Case {
    size_t changed;       // the byte read back changed
    const char* reason;   // what the error says
  } cases[] = {
      // The sequence header: no picture starts there any more.
      {f.pal.stream_start + 3, "the new picture was written here, but the analysis does not find it again"},
      // The end code: the picture seems to run on past what was written.
      {f.pal.stream_start + small.size() + (small.size() - 1) / 2016 * 32 - 1, "but the analysis finds a picture up to"},
  };
  for (const Case& c : cases) {
    Load("fw.bin", f.fw.bytes());
    Choose("new.m2v", small);
    ChangedAfterCommit changed(c.changed);
    try {
      Replace(false, false, changed);
      ADD_FAILURE() << "no error for a changed byte at " << c.changed;
    } catch (const IoError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
      EXPECT_EQ(e.offset(), std::optional<int64_t>(f.pal.stream_start));
    }
    EXPECT_THAT(ui.log, Contains(kAllDone)) << "the replacement itself was committed";
    EXPECT_TRUE(ui.messages.empty()) << "no completion box";
  }
}

TEST_F(ReplaceFilesTest, ByteSwappedFirmwareIsWrittenBackInItsOwnOrder) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes small = ReadTestData("small_176x144.m2v");
  for (const char* name : {"fw.bin", "fw.img"}) {
    const bool img = std::string(name) == "fw.img";
    const Bytes natural = img ? WithImgChecksum(f.fw.bytes()) : f.fw.bytes();
    Load(name, Swapped(natural));
    ASSERT_TRUE(state.ByteSwapped);
    Choose("new.m2v", small);
    EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced) << name;

    Bytes expected = natural;
    ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, small, f.pal.area_end);
    if (img) expected = WithImgChecksum(expected);
    EXPECT_EQ(ReadWholeFile(WorkingCopy()), expected) << name;
    EXPECT_EQ(FirmwareBytes(), Swapped(expected)) << name;
    EXPECT_EQ(FirmwareBytes()[0], 0xA1) << name;
    EXPECT_EQ(ReadWholeFile(WorkingCopy())[0], 0xFA) << name;
    if (img) {
      EXPECT_THAT(ui.log, ElementsAre("This video stream is 176x144, 25.00 fps; the original picture is 720x576, "
                                          "25.00 fps.",
                                          kReplacing, kCompleted,
                                          "Calculating new CRC for the image file...", "Done! New CRC byte is written.",
                                          "Wait, the swapped firmware is rewritten now...", Kept(name), kAllDone));
    }
    EXPECT_EQ(Reanalyse().Pictures[0].DataSize, static_cast<int32_t>(small.size())) << name;
  }
}

TEST_F(ReplaceFilesTest, LongerStreamAtTheEndNeverGrowsEitherFile) {
  // A contiguous picture near the end, and a longer stream the user would
  // accept: it would run past the end of the file (an odd length for the
  // working copy), so it is refused and both files stay as they were.
  FirmwareComposer fw(0x8000, 0x90);
  fw.FlashSignature();
  fw.PlaceMpeg2(0x6000, ReadTestData("small_176x144.m2v"), {.zero_fill = 2, .after = 0x5A});
  const Bytes ntsc = ReadTestData("ntsc_720x480.m2v");
  Load("fw.bin", Swapped(fw.bytes()));
  Choose("new.m2v", ntsc);
  EXPECT_EQ(Replace(false, true), ReplaceOutcome::NoResult);
  EXPECT_THAT(ui.log, Not(Contains(kReplacing)));
  EXPECT_EQ(ReadWholeFile(WorkingCopy()), fw.bytes());
  EXPECT_EQ(FirmwareBytes(), Swapped(fw.bytes()));
}

TEST_F(ReplaceFilesTest, PermissionBitsAndLinksAreKept) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string real = files.Write("real.bin", f.fw.bytes());
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_symlink("real.bin", files.File("link.bin"));
  firmware = files.File("link.bin");
  AnalyseFirmware(state, ui.Analysis(), t.files, firmware, session.work_dir);
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  EXPECT_EQ(Replace(false, false), ReplaceOutcome::Replaced);

  EXPECT_TRUE(std::filesystem::is_symlink(files.File("link.bin")));
  EXPECT_NE(files.Read("real.bin"), f.fw.bytes());
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // real.bin, link.bin, new.m2v, and the original and its record beside the
  // file replaced: no leftovers.
  EXPECT_THAT(Snapshot(files.path()), ::testing::SizeIs(5));
  EXPECT_EQ(files.Read("real.bin.orig"), f.fw.bytes());
  EXPECT_TRUE(std::filesystem::is_regular_file(files.File(".real.bin.orig.mirvane")));
}

TEST_F(ReplaceFilesTest, EveryFailingStepLeavesEveryFileAsItWas) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes stream = SyntheticMpeg2Picture(720, 576, 0x23, 5000);
  struct Case {
    const char* name;
    Bytes firmware;
  } cases[] = {
      {"fw.img", WithImgChecksum(f.fw.bytes())},
      {"fw.bin", Swapped(f.fw.bytes())},  // two files to commit
  };
  for (const Case& c : cases) {
    for (int fail_at = 0;; ++fail_at) {
      SCOPED_TRACE(std::string(c.name) + ", failing step " + std::to_string(fail_at));
      Load(c.name, c.firmware);
      Choose("new.m2v", stream);
      const auto files_before = Snapshot(files.path());
      const auto work_before = Snapshot(t.work.path());
      const uint32_t free_before = state.FreeSpaceAddr;
      FailingFiles failing({fail_at});
      try {
        EXPECT_EQ(Replace(true, false, failing), ReplaceOutcome::Replaced);
        EXPECT_EQ(failing.steps(), fail_at) << "every step has been made to fail once";
        EXPECT_EQ(Reanalyse().Pictures[0].RefRecordAddr, f.pal_record);
        break;
      } catch (const IoError&) {
      }
      if (std::find(ui.log.begin(), ui.log.end(), kAllDone) != ui.log.end()) {
        // The step that failed belongs to the analysis after the commit: the
        // firmware is replaced, and the window shows no analysis rather than
        // a stale one.
        EXPECT_EQ(Reanalyse().Pictures[0].RefRecordAddr, f.pal_record);
        EXPECT_EQ(state.PictureCount, 0);
        EXPECT_FALSE(state.PicturesFound);
        break;
      }
      EXPECT_EQ(Snapshot(files.path()), files_before);
      EXPECT_EQ(Snapshot(t.work.path()), work_before);
      EXPECT_EQ(state.FreeSpaceAddr, free_before);
      EXPECT_THAT(ui.log, Not(Contains(kCompleted)));
      EXPECT_TRUE(ui.messages.empty());
      if (fail_at == 0) {
        EXPECT_TRUE(ui.questions.empty()) << "an unwritable firmware fails before any question";
      }
    }
  }
}

TEST_F(ReplaceFilesTest, WhenPuttingBackFailsTheOldContentStaysInItsCopy) {
  // Byte-swapped: the firmware's rename fails, and so does putting the
  // working copy back (the rename after it). The old copy is then the only
  // place of the old content and must survive; the original made beside the
  // firmware and its record go again.
  class FailingFirmwareRename : public DiskFiles {
   public:
    void Rename(const std::string& from, const std::string& to) override {
      if (failing_next_ || to.ends_with("/fw.bin")) {
        failing_next_ = !failing_next_;
        throw IoError(to, std::nullopt, "injected failure");
      }
      DiskFiles::Rename(from, to);
    }

   private:
    bool failing_next_ = false;
  };
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  for (bool from_analysed : {false, true}) {
    SCOPED_TRACE(from_analysed ? "from the analysed bytes" : "read again");
    from_analysed_bytes = from_analysed;
    t.files.Remove(WorkingCopy());
    Load("fw.bin", Swapped(f.fw.bytes()));
    Choose("new.m2v", ReadTestData("small_176x144.m2v"));
    const auto files_before = Snapshot(files.path());
    FailingFirmwareRename failing;
    EXPECT_THROW(Replace(false, false, failing), IoError);
    EXPECT_EQ(Snapshot(files.path()), files_before);
    const auto work_now = Snapshot(t.work.path());
    ASSERT_EQ(work_now.size(), 2u);
    EXPECT_NE(work_now.at("$tmp.bin"), f.fw.bytes());
    EXPECT_EQ(std::next(work_now.begin())->second, f.fw.bytes()) << "the kept copy";
    for (const auto& [name, bytes] : work_now) t.files.Remove(JoinPath(t.work.path(), name));
  }
}

TEST_F(ReplaceFilesTest, FailedWriteOfATemporaryFileLeavesNothingBehind) {
  // A file-size limit makes the write of the temporary file fail midway.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  const auto before = Snapshot(files.path());
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 64 * 1024;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(Replace(false, false), IoError);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(Snapshot(files.path()), before);
}

TEST_F(ReplaceFilesTest, StreamChangedAfterItsCheckIsNotWritten) {
  class GrowingStream : public DiskFiles {
   public:
    Bytes Read(const std::string& path) override {
      Bytes bytes = DiskFiles::Read(path);
      if (path.ends_with(".m2v")) bytes.push_back(0x00);
      return bytes;
    }
  } files_layer;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  EXPECT_THROW(Replace(false, false, files_layer), IoError);
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
}

TEST_F(ReplaceFilesTest, MissingFirmwareFailsBeforeAnyQuestion) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("small_176x144.m2v"));
  std::filesystem::remove(firmware);
  EXPECT_THROW(Replace(true, true), IoError);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_FALSE(std::filesystem::exists(firmware));
}

}  // namespace
}  // namespace mirvane::test
