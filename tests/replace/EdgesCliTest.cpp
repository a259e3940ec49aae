// mirvane-cli at the edges of the file system: backups already there, links,
// outputs that exist or do not fit, files of another user, and writes the
// analysis would not find again. Every case checks the exit status, what is
// said, and the bytes of every file involved.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "platform/FileIo.h"
#include "replace/ImageChecksum.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Every entry of a directory: a file's bytes, a link's target after "->",
// a directory or FIFO by its kind.
std::map<std::string, std::string> Listing(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[name] = "(directory)";
    else if (entry.is_fifo())
      entries[name] = "(fifo)";
    else {
      const Bytes bytes = ReadWholeFile(entry.path().string());
      entries[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

class EdgesCliTest : public ::testing::Test {
 protected:
  ProgramResult Cli(const std::vector<std::string>& args) {
    return RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  ProgramResult Replace(const std::string& fw, const std::string& stream) {
    return Cli({"replace", fw, "--picture", "1", "--source", stream, "--force"});
  }

  TempDir files;
  TempDir tmp;
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const std::string firmware = files.Write("fw.bin", f.fw.bytes());
  const Bytes small = ReadTestData("small_176x144.m2v");
  const std::string source = files.Write("new.m2v", small);
};

TEST_F(EdgesCliTest, ABackupIsNeverSkippedInSilence) {
  // Whatever holds NAME.orig, the original of the file replaced now is kept:
  // under NAME.orig.1 when NAME.orig is anything but this file's own.
  Bytes newer = f.fw.bytes();
  newer[0x1000] ^= 0x01;  // another version of the firmware, same layout
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> setup;
  } cases[] = {
      {"a newer version copied over the replaced file",
       [&](const TempDir& d) {
         d.Write("fw.bin", f.fw.bytes());
         ASSERT_EQ(Replace(d.File("fw.bin"), source).status, 0);
         d.Write("fw.bin", newer);
       }},
      {"an unrelated file", [](const TempDir& d) { d.Write("fw.bin.orig", Bytes{'n', 'o', 't', 'e', 's'}); }},
      {"a file of the same bytes without its record",
       [&](const TempDir& d) { d.Write("fw.bin.orig", newer); }},
      {"a directory", [](const TempDir& d) { fs::create_directory(d.File("fw.bin.orig")); }},
      {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("fw.bin.orig").c_str(), 0600), 0); }},
      {"a link to a file elsewhere",
       [](const TempDir& d) {
         d.Write("elsewhere.txt", Bytes{'k', 'e', 'e', 'p'});
         fs::create_symlink("elsewhere.txt", d.File("fw.bin.orig"));
       }},
      {"a dangling link", [](const TempDir& d) { fs::create_symlink("missing.bin", d.File("fw.bin.orig")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    d.Write("fw.bin", newer);
    c.setup(d);
    const auto before = Listing(d.path());
    const std::string expected_original = before.at("fw.bin");
    const ProgramResult r = Replace(d.File("fw.bin"), source);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("fw.bin.orig is not the original of this file; it is left as it is\n"
                                 "The original firmware is kept as fw.bin.orig.1\n"));
    EXPECT_THAT(r.err, HasSubstr("The original firmware is kept as fw.bin.orig.1."));
    const auto after = Listing(d.path());
    EXPECT_EQ(after.at("fw.bin.orig.1"), expected_original);
    EXPECT_NE(after.at("fw.bin"), expected_original);
    for (const auto& [name, content] : before)
      if (name != "fw.bin" && name[0] != '.') {
        EXPECT_EQ(after.at(name), content) << name << " is left as it was";
      }
    EXPECT_FALSE(fs::exists(d.File("missing.bin")));
  }
}

TEST_F(EdgesCliTest, TheOriginalOfThisVeryFileIsKeptAsItIs) {
  ASSERT_EQ(Replace(firmware, source).status, 0);
  const ProgramResult second = Cli({"replace", firmware, "--picture", "2", "--source", source, "--force"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.out, HasSubstr("The original firmware is still kept as fw.bin.orig, by an earlier replacement\n"));
  EXPECT_THAT(second.err, HasSubstr("The original firmware is still kept as fw.bin.orig, by an earlier replacement."));
  EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
  EXPECT_FALSE(fs::exists(files.File("fw.bin.orig.1")));
}

TEST_F(EdgesCliTest, ABackupAndRecordOfAnotherUserAreNotThisFilesOriginal) {
  // In a shared folder another user could plant a backup with a record that
  // vouches for it; only the firmware owner's backups are kept as they are.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  ASSERT_EQ(Replace(firmware, source).status, 0);
  const Bytes replaced = files.Read("fw.bin");
  for (const char* name : {"fw.bin.orig", ".fw.bin.orig.mirvane"})
    ASSERT_EQ(::chown(files.File(name).c_str(), 65534, 65534), 0);
  const ProgramResult r = Cli({"replace", firmware, "--picture", "2", "--source", source, "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("The original firmware is kept as fw.bin.orig.1\n"));
  EXPECT_EQ(files.Read("fw.bin.orig.1"), replaced);
  EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
}

TEST_F(EdgesCliTest, ThroughALinkEverythingIsDecidedByTheFileWritten) {
  TempDir real;
  const Bytes image = WithImgChecksum(f.fw.bytes());
  struct Case {
    const char* link;
    const char* target;
    Bytes bytes;
    const char* note;
  } cases[] = {
      {"current.bin", "update.img", image, "it is an update image and its checksum is updated"},
      {"current.img", "dump.bin", f.fw.bytes(), "it is a flash dump and has no checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string target = real.Write(c.target, c.bytes);
    const std::string link = files.File(c.link);
    fs::create_symlink(target, link);
    const ProgramResult r = Replace(link, source);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("Note: ") + c.link + " leads to " + target + "; that name counts: " + c.note));
    // The backup lies beside the file written, and the log says where.
    EXPECT_THAT(r.out, HasSubstr("The original firmware is kept as " + target + ".orig\n"));
    EXPECT_EQ(ReadWholeFile(target + ".orig"), c.bytes);
    EXPECT_TRUE(fs::is_symlink(link));
    const Bytes now = ReadWholeFile(target);
    if (IsImageFile(target)) {
      EXPECT_EQ(WithImgChecksum(now), now) << "the update image's checksum holds";
    } else {
      EXPECT_EQ(Bytes(now.end() - 2, now.end()), Bytes(c.bytes.end() - 2, c.bytes.end())) << "a dump's end is kept";
    }
  }
}

TEST_F(EdgesCliTest, OutputsNeverOverwriteABackupNorWriteThroughALink) {
  ASSERT_EQ(Replace(firmware, source).status, 0);
  files.Write("target.m2v", Bytes{'k', 'e', 'e', 'p'});
  fs::create_symlink("target.m2v", files.File("link.m2v"));
  const auto before = Listing(files.path());

  const ProgramResult onto_backup = Cli({"extract", firmware, "--picture", "1", "--output", firmware + ".orig"});
  EXPECT_EQ(onto_backup.status, 4);
  EXPECT_THAT(onto_backup.err, HasSubstr("fw.bin.orig: is a backup of the firmware file (its original)"));
  EXPECT_EQ(Listing(files.path()), before);

  const ProgramResult through_link = Cli({"extract", firmware, "--picture", "1", "--output", files.File("link.m2v")});
  EXPECT_EQ(through_link.status, 0) << through_link.err;
  EXPECT_FALSE(fs::is_symlink(files.File("link.m2v"))) << "the link is replaced, not written through";
  EXPECT_EQ(files.Read("link.m2v"), small);
  EXPECT_EQ(files.Read("target.m2v"), (Bytes{'k', 'e', 'e', 'p'}));
  auto expected = before;
  expected["link.m2v"] = std::string(small.begin(), small.end());
  EXPECT_EQ(Listing(files.path()), expected) << "nothing left beside the output";
}

TEST_F(EdgesCliTest, AnOutputThatDoesNotFitKeepsWhatTheNameHeld) {
  // A 64 KiB file system of its own, in a mount namespace the test makes; an
  // existing 40 KB file there, and a 32 KB stream to put in its place.
  if (::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace for a small file system";
  TempDir small_fs;
  fs::create_directory(small_fs.File("mnt"));
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
      "head -c 40000 /dev/zero | tr '\\0' 'o' > \"$1/old.m2v\"\n"
      "\"$2\" extract \"$3\" --picture 1 --output \"$1/old.m2v\" >/dev/null 2>\"$1/../err\"\n"
      "echo status=$?\n"
      "tr -d 'o' < \"$1/old.m2v\" | wc -c\n"
      "wc -c < \"$1/old.m2v\"\n"
      "ls -A \"$1\"\n";
  const ProgramResult r = RunProgram(
      "/usr/bin/unshare", {"-rm", "sh", "-c", script, "sh", small_fs.File("mnt"),
                           std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli", firmware},
      "", {{"TMP", tmp.path()}}, "");
  if (r.out.find("status=") == std::string::npos) GTEST_SKIP() << "the small file system could not be made: " << r.err;
  EXPECT_EQ(r.out, "status=4\n0\n40000\nold.m2v\n");
  const Bytes err = ReadWholeFile(small_fs.File("err"));
  EXPECT_THAT(std::string(err.begin(), err.end()), HasSubstr("No space left on device"));
}

TEST_F(EdgesCliTest, AFileThatWouldChangeHandsIsRefusedBeforeAnyWork) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the command as another user";
  const uint32_t nobody = 65534;
  // A folder every user may write in, plain or sticky like /tmp; the firmware
  // belongs to root and may be written by everyone.
  for (const fs::perms sticky : {fs::perms::none, fs::perms::sticky_bit}) {
    SCOPED_TRACE(sticky == fs::perms::none ? "shared folder" : "sticky folder");
    TempDir d, work;
    fs::permissions(d.path(), fs::perms::all | sticky);
    fs::permissions(work.path(), fs::perms::all | fs::perms::sticky_bit);
    const std::string fw = d.Write("fw.bin", f.fw.bytes());
    const std::string stream = d.Write("new.m2v", small);
    fs::permissions(fw, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(stream, fs::perms::all);
    const auto before = Listing(d.path());
    const ProgramResult r = RunProgram(
        "/usr/bin/setpriv",
        {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody), "--clear-groups",
         std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli", "replace", fw, "--picture", "1", "--source", stream, "--force"},
        "", {{"TMP", work.path()}});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_THAT(r.err, HasSubstr("fw.bin belongs to root; Mirvane would have to make you its owner: run it as root, "
                                 "or copy the file first."));
    EXPECT_THAT(r.out, Not(HasSubstr("Replacing the picture")));
    EXPECT_EQ(Listing(d.path()), before) << "nothing written, nothing left";
    struct stat st {};
    ASSERT_EQ(::stat(fw.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
  }
}

TEST_F(EdgesCliTest, APictureTheAnalysisWouldNotFindIsWrittenOnlyWhenForced) {
  // 2018 bytes into blocks of 2016: the end code would be cut by a gap, and
  // the analysis (as the player) would not find where the picture ends.
  const std::string split = files.Write("split.m2v", SyntheticMpeg2Picture(720, 576, 0x23, 2018));
  const auto before = Listing(files.path());
  const ProgramResult refused = Cli({"replace", firmware, "--picture", "1", "--source", split});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_THAT(refused.err, HasSubstr("ERROR!: The analysis would not find the new picture as written ("));
  EXPECT_THAT(refused.err, HasSubstr("). Nothing was written."));
  EXPECT_EQ(Listing(files.path()), before);

  const ProgramResult forced = Replace(firmware, split);
  EXPECT_EQ(forced.status, 3) << forced.err;
  EXPECT_THAT(forced.err, HasSubstr("Written as asked, but the analysis does not find the picture there as written: "
                                    "the player may not find it either; the original firmware is kept as "
                                    "fw.bin.orig."));
  EXPECT_THAT(forced.err, Not(HasSubstr("input/output")));
  EXPECT_EQ(files.Read("fw.bin.orig"), f.fw.bytes());
  EXPECT_NE(files.Read("fw.bin"), f.fw.bytes());
}

TEST_F(EdgesCliTest, LongZeroStuffingIsLeftOutAndThePictureStaysTheSame) {
  // 16 zero bytes of legal stuffing before the picture start code: written
  // as they are, the analysis would take them for a gap between blocks.
  Bytes stuffed = small;
  ASSERT_EQ(stuffed[42], 0x00);
  stuffed.insert(stuffed.begin() + 42, 16, 0x00);
  const std::string path = files.Write("stuffed.m2v", stuffed);
  const ProgramResult r = Replace(firmware, path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("16 bytes of zero stuffing were left out of the stream (they do not change the picture)."));
  EXPECT_THAT(r.out, HasSubstr("(6478 bytes), as written."));

  // What is read back is the stream without the stuffing, and it decodes to
  // the same picture as the stream with it.
  ASSERT_EQ(Cli({"extract", firmware, "--picture", "1", "--output", files.File("back.m2v")}).status, 0);
  EXPECT_EQ(files.Read("back.m2v"), small);
  for (const char* name : {"stuffed", "back"})
    ASSERT_EQ(RunProgram("mpeg2decode", {"-b", files.File(std::string(name) + ".m2v"), "-f", "-r", "-o2",
                                         files.File(name)})
                  .status,
              0)
        << name;
  EXPECT_EQ(files.Read("stuffed.tga"), files.Read("back.tga"));

  // A second, ordinary replacement of that picture keeps its layout.
  const ProgramResult again = Cli({"replace", firmware, "--picture", "1", "--source", source, "--force"});
  EXPECT_EQ(again.status, 0) << again.err;
  const std::string analysed_again = again.out.substr(again.out.find("All operations completed successfully!"));
  EXPECT_THAT(analysed_again, HasSubstr("stream found at 0x00040020 - 0x000419CE,\nfragmented on 0x07E0 blocks with "
                                        "0x0020 gaps."));
}

TEST_F(EdgesCliTest, ASourceLargerThanTheFirmwareIsARefusedInput) {
  const std::string larger = files.Write("larger.m2v", Bytes(f.fw.size() + 1, 0x47));
  const ProgramResult r = Cli({"replace", firmware, "--picture", "1", "--source", larger});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("larger.m2v is larger than the firmware (1048577 bytes against 1048576)"));
  EXPECT_EQ(files.Read("fw.bin"), f.fw.bytes());
}

}  // namespace
}  // namespace mirvane::test
