// Replace Image with a ready-made stream: the kind, the completeness and the
// format of the stream are checked before anything is written, and once more
// on the bytes about to be written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReplaceFixture.h"
#include "platform/DiskFiles.h"
#include "platform/IoError.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs whole replacements against a composed firmware file and compares the outcome, the log, the
// questions, the message boxes and the bytes left on disk. Each run needs the same order: Load
// puts the firmware in place, Choose supplies the new stream, and Replace does the work with the
// answers set in the fixture. The first test walks a table of streams that are taken, asked about
// or refused. The second hands Replace its own file access, so that the bytes read for writing
// differ from those in the file.
class ReplaceStreamChecksTest : public ReplaceTest {};

TEST_F(ReplaceStreamChecksTest, RefusedOrAskedBeforeAnythingIsWritten) {
  // Row 1: PAL 720x576 at 25 fps.
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  const Bytes pal = ReadTestData("pal_720x576.m2v");
  const std::string format_question =
      "This video stream's size or frame rate differs from the original!\rThe player may show it wrongly or not at all. "
      "Do you want to proceed?";
  struct Case {
    const char* name;
    Bytes stream;
    bool other_format;  // the answer to the format question
    ReplaceOutcome outcome;
    std::vector<std::string> log;
    std::string error;                 // the box, when refused
    std::vector<std::string> asked;    // the questions after "Move picture?"
  } cases[] = {
      {"the picture's format", SyntheticMpeg2Picture(720, 576, 0x23, 20000), false, ReplaceOutcome::Replaced,
       {kReplacing, kCompleted, Kept("fw.bin"), kAllDone}, "", {}},
      {"another frame rate, declined", SyntheticMpeg2Picture(720, 576, 0x24, 20000), false, ReplaceOutcome::NoResult,
       {"This video stream is 720x576, 29.97 fps; the original picture is 720x576, 25.00 fps."}, "", {format_question}},
      {"another size, accepted", SyntheticMpeg2Picture(704, 576, 0x23, 20000), true, ReplaceOutcome::Replaced,
       {"This video stream is 704x576, 25.00 fps; the original picture is 720x576, 25.00 fps.", kReplacing, kCompleted,
        Kept("fw.bin"), kAllDone},
       "", {format_question}},
      {"MPEG-4", ReadTestData("pal_720x576.m4v"), true, ReplaceOutcome::NoResult,
       {"ERROR! The file contains MPEG4 video, but the picture is MPEG2!"},
       "The file contains MPEG4 video, but the picture is MPEG2!", {}},
      {"two sequences", [&] { Bytes b = pal; b.insert(b.end(), pal.begin(), pal.end()); return b; }(), true,
       ReplaceOutcome::NoResult,
       {"ERROR! The file does not contain a complete MPEG2 stream: an end code 00 00 01 B7 or 00 00 01 B9 stands "
        "before its end!"},
       "The file does not contain a complete MPEG2 stream: an end code 00 00 01 B7 or 00 00 01 B9 stands before its "
       "end!",
       {}},
  };
  for (const Case& c : cases) {
    Load("fw.bin", f.fw.bytes());
    Choose("new.m2v", c.stream);
    other_format = c.other_format;
    EXPECT_EQ(Replace(false, false), c.outcome) << c.name;
    EXPECT_EQ(ui.log, c.log) << c.name;
    std::vector<std::string> asked;
    for (size_t k = 1; k < ui.questions.size(); ++k) asked.push_back(ui.questions[k].text);
    EXPECT_EQ(asked, c.asked) << c.name;
    if (c.outcome == ReplaceOutcome::Replaced) {
      Bytes expected = f.fw.bytes();
      ExpectMpeg2Write(expected, f.pal.stream_start, false, Gap32(), 2016, c.stream, f.pal.area_end);
      EXPECT_EQ(FirmwareBytes(), expected) << c.name;
      continue;
    }
    EXPECT_EQ(FirmwareBytes(), f.fw.bytes()) << c.name;
    if (c.error.empty()) {
      EXPECT_THAT(ui.messages, IsEmpty()) << c.name;
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << c.name;
      EXPECT_EQ(ui.messages[0].text, c.error) << c.name;
      EXPECT_EQ(ui.messages[0].caption, "ERROR!") << c.name;
      EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error) << c.name;
    }
  }
}

// Reads the source stream as checked the first time, and with its end code
// gone (the same length) every later time: a file changed behind the check.
class ChangingSource : public DiskFiles {
 public:
  explicit ChangingSource(std::string source) : source_(std::move(source)) {}
  // Keeps no count of its calls: each read of source_ through this object gets the changed last
  // byte, so 00 00 01 B7 becomes 00 00 01 00. The path must equal source_ exactly, and the file
  // must not be empty, as back() needs a byte.
  Bytes Read(const std::string& path) override {
    Bytes bytes = DiskFiles::Read(path);
    if (path == source_) bytes.back() = 0x00;
    return bytes;
  }

 private:
  std::string source_;
};

TEST_F(ReplaceStreamChecksTest, AStreamChangedAfterItsCheckIsNotWritten) {
  const Mpeg2Firmware f = ComposeMpeg2Firmware();
  Load("fw.bin", f.fw.bytes());
  Choose("new.m2v", ReadTestData("pal_720x576.m2v"));
  ChangingSource changing(files.File("new.m2v"));
  try {
    Replace(false, false, changing);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("new.m2v"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("the file changed after it was checked: it does not end with the "
                                               "sequence end code 00 00 01 B7"));
  }
  EXPECT_EQ(FirmwareBytes(), f.fw.bytes());
  EXPECT_THAT(ui.log, ElementsAre(kReplacing));
}

}  // namespace
}  // namespace mirvane::test
