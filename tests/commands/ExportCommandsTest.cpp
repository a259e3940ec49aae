// Save MPEG video, View and Save TGA picture on a composed firmware, with a
// stand-in decoder script that records how it was called.

#include <filesystem>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Cancellation.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "export/ExportFixtures.h"
#include "commands/SavePictureAsTga.h"
#include "commands/SavePictureStream.h"
#include "commands/ViewPicture.h"
#include "support/RecordingFrontEnd.h"
#include "support/TestSession.h"
#include "support/SyntheticStreams.h"

namespace mirvane {
namespace {

using test::Bytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 2 x 2 picture, bottom row first in the file: blue, green / red, white.
const Bytes kTgaPixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
// The same picture as the preview holds it, top row first.
const Bytes kPreviewRows = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0};

class ExportCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script notes its name, arguments and input stream in tools. It delivers picture.tga from
    // there as its output, or nothing when a test has not put one there.
    test::WriteFakeDecoder(tools);
    test::FirmwareComposer fw(0x8000, 0x77);
    // The stream is stored in blocks of 700 bytes with gaps of 16 between them, so a saved file
    // equal to mpeg2 shows that the gaps were left out.
    const auto placed = fw.PlaceMpeg2(0x1000, mpeg2, {.gap = Bytes(16, 0x00), .block_size = 700, .zero_fill = 4});
    // This chunk lies at an odd offset and is itself byte-swapped, independently of whether the
    // whole firmware file is swapped by UseFirmware.
    const auto chunk = fw.PlaceMpeg4Chunk(0x4001, mpeg4, true);
    firmware = fw.bytes();

    PictureRecord& m2 = state.Pictures[0];
    m2.Kind = StreamKind::Mpeg2;
    m2.StreamStart = static_cast<uint32_t>(placed.stream_start);
    m2.StreamEnd = static_cast<uint32_t>(placed.stream_end);
    // Gap and block size have to repeat what PlaceMpeg2 was given, because the commands learn the
    // layout from the record.
    m2.GapSize = 16;
    m2.BlockSize = 700;
    PictureRecord& m4 = state.Pictures[1];
    m4.Kind = StreamKind::Mpeg4;
    m4.StreamStart = static_cast<uint32_t>(chunk.stream_start);
    m4.StreamEnd = static_cast<uint32_t>(chunk.stream_end);
    m4.ChunkSwapped = true;
    state.PictureCount = 2;

    UseFirmware("demo.v2.bin", false);
  }

  // Writes the composed image under the given name, swapped or not, and makes it the session's
  // firmware. The picture records stay the same for both byte orders. The file must be written
  // before its identity is taken, since the commands refuse a file that differs from the recorded
  // one.
  void UseFirmware(const std::string& name, bool byte_swapped) {
    state.FirmwarePath = files.Write(name, byte_swapped ? test::Swapped(firmware) : firmware);
    state.FirmwareName = name;
    state.ByteSwapped = byte_swapped;
    // The file as the analysis would have found it; the bytes are read
    // (and checked) by the command.
    state.Identity = StatusOf(state.FirmwarePath)->identity;
    // Drops what was read from an earlier file, so that the next command reads the one just
    // written.
    session.analysed.ForgetBytes();
  }

  std::string WorkFile(const char* name) const { return JoinPath(session.work_dir, name); }
  // No test removes args.txt, so this tells whether the fake decoder has run at any time since the
  // test began.
  bool DecoderRan() const { return FileExists(tools.File("args.txt")); }
  std::string DecoderArgs() const { return Text(tools.Read("args.txt")); }

  const Bytes mpeg2 = test::SyntheticMpeg2(352, 288, 0x13, 3000);
  const Bytes mpeg4 = Bytes(901, 0x42);
  Bytes firmware;
  test::TempDir tools, files;
  // The programs of `tools`: the fake decoder.
  test::TestSession t{tools.path()};
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  test::RecordingFrontEnd ui;
};

// The file a command has to produce for an MPEG-4 picture: these ten bytes, then the data of the
// chunk, 911 bytes for the 901 of mpeg4. The inner copy returns the position after the header,
// which is where the outer one goes on.
Bytes Mpeg4File(const Bytes& data) {
  const Bytes header = {0x00, 0x00, 0x01, 0xB0, 0xF5, 0x00, 0x00, 0x01, 0xB5, 0x09};
  Bytes file(header.size() + data.size());
  std::copy(data.begin(), data.end(), std::copy(header.begin(), header.end(), file.begin()));
  return file;
}

// --- Save MPEG video ---

TEST_F(ExportCommandsTest, SaveVideoProposesNameAndFilterByKind) {
  struct Case {
    std::string firmware;
    int picture;
    std::string filter;
    std::string name;
  } cases[] = {
      {"demo.v2.bin", 0, "MPEG2 Video (*.m2v)|*.m2v", "demo_1.m2v"},
      {"demo.v2.bin", 1, "MPEG4 Video (*.m4v)|*.m4v", "demo_2.m4v"},
      {"flashdump", 0, "MPEG2 Video (*.m2v)|*.m2v", "_1.m2v"},
      {".rom", 1, "MPEG4 Video (*.m4v)|*.m4v", "_2.m4v"},
  };
  for (const Case& c : cases) {
    UseFirmware(c.firmware, false);
    session.selected = c.picture;
    EXPECT_FALSE(AskAndSavePictureStream(session, ui));
    EXPECT_EQ(ui.dialogs_shown[Dialog::SaveVideo], std::make_pair(c.filter, c.name)) << c.firmware;
  }
  // Cancelled: nothing written, nothing logged.
  EXPECT_THAT(ui.log, IsEmpty());
  EXPECT_FALSE(FileExists(files.File("demo_1.m2v")));
}

TEST_F(ExportCommandsTest, SaveVideoWritesTheStreamOfTheChosenFirmwareFile) {
  // The working copy of a byte-swapped firmware is not what is read.
  files.Write("decoy", Bytes(firmware.size(), 0x00));
  std::filesystem::copy_file(files.File("decoy"), WorkFile(work_file::kTmpBin));
  for (bool swapped : {false, true}) {
    UseFirmware("fw.bin", swapped);
    session.selected = 0;
    ui.dialog_answers[Dialog::SaveVideo] = {files.File("a.m2v")};
    EXPECT_EQ(AskAndSavePictureStream(session, ui), files.File("a.m2v"));
    EXPECT_EQ(files.Read("a.m2v"), mpeg2) << "swapped " << swapped;
  
    session.selected = 1;
    ui.dialog_answers[Dialog::SaveVideo] = {files.File("b.m4v")};
    EXPECT_EQ(AskAndSavePictureStream(session, ui), files.File("b.m4v"));
    EXPECT_EQ(files.Read("b.m4v"), Mpeg4File(mpeg4)) << "swapped " << swapped;
  }
  EXPECT_THAT(ui.log, ElementsAre("Original videostream #1 saved.", "Original videostream #2 saved.",
                                      "Original videostream #1 saved.", "Original videostream #2 saved."));
}

TEST_F(ExportCommandsTest, SavedStreamsGetTheUsualPermissions) {
  // 0666 less the umask, as any program's new file; never the private 0600.
  const mode_t old_mask = ::umask(022);
  UseFirmware("fw.bin", false);
  ui.dialog_answers[Dialog::SaveVideo] = {files.File("a.m2v")};
  EXPECT_TRUE(AskAndSavePictureStream(session, ui));
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat(files.File("a.m2v").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ExportCommandsTest, SaveVideoOfAMissingFirmwareFileIsAnErrorBeforeTheDialog) {
  state.FirmwarePath = files.File("gone.bin");
  ui.dialog_answers[Dialog::SaveVideo] = {files.File("a.m2v")};
  EXPECT_THROW(AskAndSavePictureStream(session, ui), IoError);
  EXPECT_EQ(ui.dialogs_shown.count(Dialog::SaveVideo), 0u);
  EXPECT_THAT(ui.log, IsEmpty());
}

// --- View ---

TEST_F(ExportCommandsTest, ViewDecodesTheStreamWithItsKindsDecoderAndShowsThePicture) {
  tools.Write("picture.tga", test::TgaFile(2, 2, 24, false, kTgaPixels));
  struct Case {
    int picture;
    const char* stream_file;
    Bytes stream;
    std::string decoder;
    int shown_width;  // the MPEG-2 picture has square pixels, an MPEG-4 one is shown at 4:3
  } cases[] = {
      {0, work_file::kMpegM2v, mpeg2, "mpeg2decode", 2},
      {1, work_file::kMpegM4v, Mpeg4File(mpeg4), "mpeg4decode", 3},
  };
  for (const Case& c : cases) {
    ui = {};
    session.selected = c.picture;
    ViewPicture(session, ui);

    EXPECT_EQ(Text(tools.Read("program.txt")), c.decoder + "\n");
    EXPECT_EQ(DecoderArgs(), "-b\n" + WorkFile(c.stream_file) + "\n-f\n-r\n-o2\n" + WorkFile(work_file::kTga) + "\n");
    EXPECT_EQ(tools.Read("input.stream"), c.stream) << c.decoder;
    ASSERT_EQ(ui.previews.size(), 1u) << c.decoder;
    const PreviewPicture& p = ui.previews[0];
    EXPECT_EQ(p.caption, "BackGround #" + std::to_string(c.picture + 1) + "  2x2");
    EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(2, 2));
    EXPECT_EQ(std::make_pair(p.display_width, p.display_height), std::make_pair(c.shown_width, 2));
    EXPECT_EQ(std::make_pair(p.outer_width, p.outer_height), std::make_pair(c.shown_width, 26));
    EXPECT_EQ(p.bgr, kPreviewRows) << "the stored pixels stay as decoded";
    EXPECT_THAT(ui.messages, IsEmpty());
    EXPECT_THAT(ui.log, IsEmpty());
    EXPECT_THAT(ui.opened_files, IsEmpty()) << "a picture of either kind is shown, not handed on";
    EXPECT_TRUE(std::filesystem::is_empty(session.work_dir)) << "the stream and $tga.tga are gone";
  }
}

TEST_F(ExportCommandsTest, ViewWithoutAPictureShowsTheLoadError) {
  struct Case {
    std::string name;
    bool decoder;
    Bytes picture;  // what the decoder writes; empty: nothing
  } cases[] = {
      {"decoder writes nothing", true, {}},
      {"decoder writes no picture", true, Bytes(100, 0x31)},
      {"no decoder", false, {}},
  };
  for (const Case& c : cases) {
    if (!c.picture.empty()) tools.Write("picture.tga", c.picture);
    if (!c.decoder) std::filesystem::remove(tools.File("mpeg2decode"));
    // An earlier View's picture must not be shown instead.
    std::filesystem::copy_file(files.Write("old.tga", test::TgaFile(2, 2, 24, false, kTgaPixels)),
                               WorkFile(work_file::kTgaTga));
    ui = {};
    ViewPicture(session, ui);
    ASSERT_EQ(ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui.messages[0].text, "Error with loading TGA image!");
    EXPECT_EQ(ui.messages[0].caption, "Error!");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_THAT(ui.previews, IsEmpty()) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(session.work_dir)) << c.name;
  }
  EXPECT_THAT(ui.log, ElementsAre("Cannot start " + tools.File("mpeg2decode") + ": No such file or directory",
                                      SearchedDirectoryLine(tools.path())));
}

TEST_F(ExportCommandsTest, OpenInVideoPlayerHandsEitherKindToTheDesktopAndKeepsTheFile) {
  for (bool swapped : {false, true}) {
    UseFirmware("fw.bin", swapped);
    ui = {};
    session.selected = 0;
    OpenInVideoPlayer(session, ui);
    session.selected = 1;
    OpenInVideoPlayer(session, ui);
    EXPECT_THAT(ui.opened_files, ElementsAre(WorkFile(work_file::kPlayM2v), WorkFile(work_file::kPlayM4v)));
    EXPECT_EQ(ReadWholeFile(WorkFile(work_file::kPlayM2v)), mpeg2) << "swapped " << swapped;
    EXPECT_EQ(ReadWholeFile(WorkFile(work_file::kPlayM4v)), Mpeg4File(mpeg4)) << "swapped " << swapped;
    EXPECT_THAT(ui.previews, IsEmpty());
    EXPECT_THAT(ui.messages, IsEmpty());
  }
  EXPECT_FALSE(DecoderRan());
  // A View meanwhile leaves the player's files alone.
  tools.Write("picture.tga", test::TgaFile(2, 2, 24, false, kTgaPixels));
  ViewPicture(session, ui);
  EXPECT_EQ(ReadWholeFile(WorkFile(work_file::kPlayM4v)), Mpeg4File(mpeg4));
}

// --- Save TGA picture ---

// Notes whether the extracted stream is there when the dialog shows.
class ProbingWindow : public test::RecordingFrontEnd {
 public:
  explicit ProbingWindow(std::string m2v) : m2v_(std::move(m2v)) {}
  std::optional<std::string> ShowSaveDialog(Dialog dialog, const std::string& filter,
                                            const std::string& default_name) override {
    stream_at_dialog = ReadWholeFile(m2v_);
    return RecordingFrontEnd::ShowSaveDialog(dialog, filter, default_name);
  }
  Bytes stream_at_dialog;

 private:
  std::string m2v_;
};

TEST_F(ExportCommandsTest, SaveTgaExtractsFirstThenDecodesToTheChosenName) {
  tools.Write("picture.tga", test::TgaFile(2, 2, 24, false, kTgaPixels));
  session.selected = 0;
  struct Case {
    std::string answer;
    std::string written;
  } cases[] = {{"pic", "pic.tga"}, {"typed.tga", "typed.tga.tga"}};
  for (const Case& c : cases) {
    ProbingWindow probe(WorkFile(work_file::kMpegM2v));
    probe.dialog_answers[Dialog::SaveTga] = {files.File(c.answer)};
    EXPECT_EQ(AskAndSavePictureAsTga(session, probe), files.File(c.answer));
    EXPECT_EQ(probe.stream_at_dialog, mpeg2);
    EXPECT_EQ(probe.dialogs_shown[Dialog::SaveTga],
              std::make_pair(std::string("Targa Graph Image file (.tga)|*.tga"), std::string("demo_1")));
    // Decoded in the work directory, then written beside the chosen name and
    // renamed over it.
    EXPECT_EQ(DecoderArgs(), "-b\n" + WorkFile(work_file::kMpegM2v) + "\n-f\n-r\n-o2\n" + WorkFile(work_file::kTga) + "\n");
    EXPECT_EQ(files.Read(c.written), tools.Read("picture.tga")) << c.answer;
      EXPECT_THAT(probe.log, ElementsAre("Original TGA picture #1 saved."));
    EXPECT_TRUE(std::filesystem::is_empty(session.work_dir));
  }
}

TEST_F(ExportCommandsTest, SaveTgaOfAnMpeg4PictureDecodesItsStreamWithTheMpeg4Decoder) {
  tools.Write("picture.tga", test::TgaFile(2, 2, 24, false, kTgaPixels));
  session.selected = 1;
  ProbingWindow probe(WorkFile(work_file::kMpegM4v));
  probe.dialog_answers[Dialog::SaveTga] = {files.File("pic")};
  EXPECT_TRUE(AskAndSavePictureAsTga(session, probe));
  EXPECT_EQ(probe.stream_at_dialog, Mpeg4File(mpeg4));
  EXPECT_EQ(probe.dialogs_shown[Dialog::SaveTga],
            std::make_pair(std::string("Targa Graph Image file (.tga)|*.tga"), std::string("demo_2")));
  EXPECT_EQ(Text(tools.Read("program.txt")), "mpeg4decode\n");
  EXPECT_EQ(DecoderArgs(), "-b\n" + WorkFile(work_file::kMpegM4v) + "\n-f\n-r\n-o2\n" + WorkFile(work_file::kTga) + "\n");
  EXPECT_EQ(files.Read("pic.tga"), tools.Read("picture.tga"));
  EXPECT_THAT(probe.log, ElementsAre("Original TGA picture #2 saved."));
  EXPECT_TRUE(std::filesystem::is_empty(session.work_dir));
}

TEST_F(ExportCommandsTest, SaveTgaCancelledRunsNoDecoderAndRemovesTheStream) {
  EXPECT_FALSE(AskAndSavePictureAsTga(session, ui));
  EXPECT_EQ(ui.dialogs_shown.count(Dialog::SaveTga), 1u);
  EXPECT_FALSE(DecoderRan());
  EXPECT_THAT(ui.log, IsEmpty());
  EXPECT_TRUE(std::filesystem::is_empty(session.work_dir));
}

TEST_F(ExportCommandsTest, SaveTgaCancelledWhileDecodingLeavesNoHalfPicture) {
  // A decoder that begins the picture (or not) and then never ends.
  struct Case {
    bool writes;
    bool existed;  // a picture of that name was there before (the user agreed to replace it)
  } cases[] = {{true, false}, {true, true}, {false, true}};
  for (const Case& c : cases) {
    const std::string decoder = std::string("#!/bin/sh\n") + (c.writes ? "printf 'half' > \"$6.tga\"\n" : "") +
                                "touch \"$(dirname \"$0\")/started\"\nexec sleep 100\n";
    tools.Write("mpeg2decode", Bytes(decoder.begin(), decoder.end()));
    std::filesystem::permissions(tools.File("mpeg2decode"), std::filesystem::perms::owner_all);
    std::filesystem::remove(tools.File("started"));
    const std::string tga = files.File("pic.tga");
    std::filesystem::remove(tga);
    const Bytes old_picture = test::TgaFile(2, 2, 24, false, kTgaPixels);
    if (c.existed) files.Write("pic.tga", old_picture);
    ui = {};
    ui.dialog_answers[Dialog::SaveTga] = {files.File("pic")};
    ui.cancel_when = [&] { return FileExists(tools.File("started")); };
    session.selected = 0;
    EXPECT_THROW(AskAndSavePictureAsTga(session, ui), Cancelled);
    // The decoder writes into the work directory only: the name keeps what
    // it held, and nothing is left beside it.
    if (c.existed) {
      EXPECT_EQ(ReadWholeFile(tga), old_picture) << "an untouched picture stays";
    } else {
      EXPECT_FALSE(FileExists(tga)) << "a half-written picture goes";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}),
              std::ptrdiff_t{c.existed ? 2 : 1}) << "the firmware and the old picture only";
    EXPECT_TRUE(std::filesystem::is_empty(session.work_dir));
    EXPECT_THAT(ui.log, IsEmpty());
  }
}

TEST_F(ExportCommandsTest, SaveTgaThatWroteNoPictureIsNotReportedAsSaved) {
  // The decoder writes nothing; a picture saved there earlier stays as it was.
  const Bytes earlier = test::TgaFile(2, 2, 24, false, kTgaPixels);
  files.Write("old.tga", earlier);
  for (const std::string name : {"new", "old"}) {
    ui = {};
    ui.dialog_answers[Dialog::SaveTga] = {files.File(name)};
    EXPECT_FALSE(AskAndSavePictureAsTga(session, ui));
    EXPECT_TRUE(DecoderRan());
    ASSERT_EQ(ui.messages.size(), 1u) << name;
    EXPECT_EQ(ui.messages[0].text, "Error with saving TGA image!");
    EXPECT_EQ(ui.messages[0].caption, "Error!");
    EXPECT_THAT(ui.log, IsEmpty()) << name;
  }
  EXPECT_FALSE(FileExists(files.File("new.tga")));
  EXPECT_EQ(files.Read("old.tga"), earlier);
}

TEST_F(ExportCommandsTest, EveryReadOfAChangedFirmwareIsRefused) {
  // Same size, the picture 16 bytes further on: the analysis' offsets would
  // cut filler out of it. Save video, Save TGA and View all refuse, and
  // nothing is written or shown.
  Bytes moved(firmware.size(), 0x77);
  std::copy(firmware.begin(), firmware.end() - 16, moved.begin() + 16);
  tools.Write("picture.tga", test::TgaFile(2, 2, 24, false, kTgaPixels));
  const std::string kind_of_error = "is no longer the file that was analysed";
  for (int command = 0; command < 3; ++command) {
    SCOPED_TRACE(command);
    UseFirmware("fw.bin", false);
    files.Write("fw.bin", moved);
    ui = {};
    ui.dialog_answers[Dialog::SaveVideo] = {files.File("out.m2v")};
    ui.dialog_answers[Dialog::SaveTga] = {files.File("out")};
    try {
      if (command == 0) AskAndSavePictureStream(session, ui);
      if (command == 1) AskAndSavePictureAsTga(session, ui);
      if (command == 2) ViewPicture(session, ui);
      ADD_FAILURE() << "read";
    } catch (const IoError& e) {
      EXPECT_THAT(e.reason(), ::testing::HasSubstr(kind_of_error));
    }
    EXPECT_FALSE(FileExists(files.File("out.m2v")));
    EXPECT_FALSE(FileExists(files.File("out.tga")));
    EXPECT_TRUE(ui.previews.empty());
    EXPECT_THAT(ui.log, IsEmpty());
  }
}

// --- Outputs that are not a file of their own ---

TEST_F(ExportCommandsTest, ExportsRefuseTheFirmwareItselfItsBackupsAndDirectories) {
  // Every name that leads to the firmware file or one of its backups would
  // overwrite it with one picture; a directory is no file to write.
  UseFirmware("pic.tga", false);
  const Bytes backup(100, 0x0B);
  files.Write("pic.tga.orig", backup);
  files.Write("pic.tga.orig.1", backup);
  std::filesystem::create_symlink("pic.tga.orig", files.File("to-backup.m2v"));
  std::filesystem::create_hard_link(files.File("pic.tga.orig.1"), files.File("backup-link.tga"));
  std::filesystem::create_hard_link(state.FirmwarePath, files.File("hard.m2v"));
  std::filesystem::create_symlink("pic.tga", files.File("soft.m2v"));
  std::filesystem::create_directory(files.File("dir"));
  std::filesystem::create_directory(files.File("folder.tga"));
  struct Case {
    Dialog dialog;
    std::string answer;
    std::string named;  // the file the error names
    const char* reason;
  } cases[] = {
      {Dialog::SaveVideo, state.FirmwarePath, state.FirmwarePath, "is the firmware file itself"},
      {Dialog::SaveVideo, files.File("hard.m2v"), files.File("hard.m2v"), "is the firmware file itself"},
      {Dialog::SaveVideo, files.File("soft.m2v"), files.File("soft.m2v"), "is the firmware file itself"},
      {Dialog::SaveVideo, files.File("dir"), files.File("dir"), "is a directory"},
      {Dialog::SaveVideo, files.File("dir") + "/", files.File("dir") + "/", "is a directory"},
      // The decoder writes BASE.tga.
      {Dialog::SaveTga, files.File("pic"), files.File("pic.tga"), "is the firmware file itself"},
      {Dialog::SaveTga, files.File("dir"), files.File("dir"), "is a directory"},
      {Dialog::SaveTga, files.File("dir") + "/", files.File("dir") + "/", "is a directory"},
      {Dialog::SaveTga, files.File("folder"), files.File("folder.tga"), "is a directory"},
      {Dialog::SaveVideo, files.File("pic.tga.orig"), files.File("pic.tga.orig"), "is a backup of the firmware"},
      {Dialog::SaveVideo, files.File("pic.tga.orig.1"), files.File("pic.tga.orig.1"), "is a backup of the firmware"},
      {Dialog::SaveVideo, files.File("to-backup.m2v"), files.File("to-backup.m2v"), "is a backup of the firmware"},
      {Dialog::SaveTga, files.File("backup-link"), files.File("backup-link.tga"), "is a backup of the firmware"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ui.dialog_answers[c.dialog] = {c.answer};
    try {
      if (c.dialog == Dialog::SaveVideo)
        AskAndSavePictureStream(session, ui);
      else
        AskAndSavePictureAsTga(session, ui);
      ADD_FAILURE() << "written";
    } catch (const IoError& e) {
      EXPECT_EQ(e.file(), c.named);
      EXPECT_THAT(e.reason(), ::testing::HasSubstr(c.reason));
    }
    EXPECT_EQ(files.Read("pic.tga"), firmware);
    EXPECT_EQ(files.Read("pic.tga.orig"), backup);
    EXPECT_EQ(files.Read("pic.tga.orig.1"), backup);
    EXPECT_FALSE(DecoderRan());
    EXPECT_THAT(ui.log, IsEmpty());
    EXPECT_FALSE(FileExists(WorkFile(work_file::kMpegM2v)));
  }
}

}  // namespace
}  // namespace mirvane
