// mirvane-cli and the old copies a move leaves behind: marked in --grid and
// --json exactly when the original kept beside the firmware, vouched for by
// its record, shows them; the analysis' log is the same with or without it;
// replacing one is refused unless --force answers the question.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ReplaceFixture.h"
#include "platform/FileIo.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"

namespace mirvane::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kNote = " (old copy, not shown by the player)";

class OldCopyCliTest : public ::testing::Test {
 protected:
  ProgramResult Cli(const std::vector<std::string>& args) {
    return RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  void Move(const std::string& picture, const std::string& source, bool backup = true) {
    std::vector<std::string> args = {"replace", firmware, "--picture", picture, "--source", source, "--move", "--force"};
    if (!backup) args.push_back("--no-backup");
    const ProgramResult r = Cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_THAT(r.err, HasSubstr("Move picture?")) << "moved, not replaced in place";
  }
  // Every picture's OldCopy field, in order.
  std::vector<bool> OldCopies() {
    const ProgramResult r = Cli({"analyze", firmware, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<bool> marks;
    const nlohmann::json analysis = nlohmann::json::parse(r.out);
    for (const auto& p : analysis["pictures"]) marks.push_back(p["OldCopy"].get<bool>());
    return marks;
  }
  static std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    return cells;
  }
  std::vector<std::string> GridRows() {
    const ProgramResult r = Cli({"analyze", firmware, "--grid"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }

  TempDir files;
  TempDir tmp;
  std::string firmware = files.File("fw.bin");
  const std::string pal_m2v = files.Write("pal.m2v", ReadTestData("pal_720x576.m2v"));
};

TEST_F(OldCopyCliTest, AMoveLeavesAMarkedOldCopyAndTheMovedPictureIsNot) {
  struct Case {
    const char* name;
    Bytes firmware;
    std::string source;
  } cases[] = {
      {"MPEG-2", ComposeMpeg2Firmware().fw.bytes(), pal_m2v},
      {"MPEG-2 in a byte-swapped dump", Swapped(ComposeMpeg2Firmware().fw.bytes()), pal_m2v},
      {"MPEG-4", ComposeMpeg4Firmware(false).fw.bytes(), files.Write("pal.m4v", ReadTestData("pal_720x576.m4v"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"fw.bin.orig", ".fw.bin.orig.mirvane"}) fs::remove(files.File(name));
    files.Write("fw.bin", c.firmware);
    const std::vector<std::string> before = GridRows();
    Move("1", c.source);

    // Every row found before is found again at its offset, as it was; the
    // first picture's, left behind, without its "*" and with the note after
    // its kind (and, for MPEG-4, no spare: its size record is the moved
    // chunk's now). The one new row, the moved picture, has its "*" and no
    // note.
    const std::vector<std::string> rows = GridRows();
    ASSERT_EQ(rows.size(), before.size() + 1);
    std::vector<bool> expected;
    int moved_rows = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      const std::vector<std::string> cells = Cells(rows[k]);
      const auto was = std::find_if(before.begin(), before.end(),
                                    [&](const std::string& row) { return Cells(row)[2] == cells[2]; });
      expected.push_back(was == before.begin());
      if (was == before.end()) {
        ++moved_rows;
        EXPECT_EQ(cells[0], std::to_string(k + 1) + "*");
        EXPECT_THAT(cells[1], Not(HasSubstr(kNote)));
        continue;
      }
      std::vector<std::string> cells_before = Cells(*was);
      cells_before[0] = std::to_string(k + 1) + (was == before.begin() ? "" : "*");
      if (was == before.begin()) cells_before[1] += kNote;
      EXPECT_EQ(std::vector(cells.begin(), cells.begin() + 4), std::vector(cells_before.begin(), cells_before.begin() + 4));
      if (was != before.begin()) {
        EXPECT_EQ(cells[4], cells_before[4]);
      }
    }
    EXPECT_EQ(moved_rows, 1);
    EXPECT_EQ(OldCopies(), expected);

    // The analysis' own log says nothing of it: the same as for the same
    // bytes with no original beside them.
    TempDir alone;
    alone.Write("fw.bin", files.Read("fw.bin"));
    const ProgramResult log = Cli({"analyze", firmware});
    EXPECT_EQ(log.out, Cli({"analyze", alone.File("fw.bin")}).out);
    EXPECT_THAT(log.out, Not(HasSubstr("old copy")));
  }
}

TEST_F(OldCopyCliTest, ALaterMoveLeavesTheEarlierMovedCopyBehindMarkedToo) {
  // The composed firmware's erased area lies in front of its pictures: a
  // moved picture is picture 1.
  files.Write("fw.bin", ComposeMpeg2Firmware().fw.bytes());
  Move("1", pal_m2v);
  Move("1", pal_m2v);
  // The first moved copy (where the original had erased flash), the picture
  // as moved again, the PAL picture where it first stood, the NTSC picture.
  EXPECT_EQ(OldCopies(), (std::vector<bool>{true, false, true, false}));
  const std::vector<std::string> rows = GridRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_THAT(rows[0], HasSubstr(kNote));
  EXPECT_THAT(rows[1], Not(HasSubstr(kNote)));
}

TEST_F(OldCopyCliTest, ThePointerlessPictureOfTheDemoFirmwareIsNotMarked) {
  files.Write("fw.bin", ReadWholeFile(MIRVANE_BUILD_DIR "/demo/demo.bin"));
  // Its picture 2 has no pointer in the firmware as it comes, with or
  // without a backup beside it.
  EXPECT_EQ(OldCopies(), (std::vector<bool>{false, false, false}));
  Move("1", pal_m2v);
  EXPECT_EQ(OldCopies(), (std::vector<bool>{true, false, false, false}));
  EXPECT_THAT(GridRows()[1], Not(HasSubstr(kNote)));
}

TEST_F(OldCopyCliTest, WithoutAnOriginalThatVouchesForThisFileNothingIsMarked) {
  const Bytes composed = ComposeMpeg2Firmware().fw.bytes();
  struct Case {
    const char* name;
    bool backup;
    std::function<void()> after_move;
  } cases[] = {
      {"no backup kept", false, [] {}},
      {"the firmware changed by another program since",
       true,
       [&] {
         Bytes changed = files.Read("fw.bin");
         changed[0x1000] ^= 0x01;  // code, no picture
         files.Write("fw.bin", changed);
       }},
      {"the backup changed since", true,
       [&] {
         Bytes changed = files.Read("fw.bin.orig");
         changed[0x1000] ^= 0x01;
         files.Write("fw.bin.orig", changed);
       }},
      {"the backup without its record", true, [&] { fs::remove(files.File(".fw.bin.orig.mirvane")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"fw.bin.orig", ".fw.bin.orig.mirvane"}) fs::remove(files.File(name));
    files.Write("fw.bin", composed);
    Move("1", pal_m2v, c.backup);
    c.after_move();
    EXPECT_EQ(OldCopies(), (std::vector<bool>{false, false, false}));
    for (const std::string& row : GridRows()) EXPECT_THAT(row, Not(HasSubstr(kNote)));
  }
}

TEST_F(OldCopyCliTest, ReplacingAnOldCopyIsRefusedWithoutForce) {
  // The moved picture is picture 1, its old copy picture 2 (see above).
  files.Write("fw.bin", ComposeMpeg2Firmware().fw.bytes());
  Move("1", pal_m2v);
  const Bytes moved = files.Read("fw.bin");
  const ProgramResult declined = Cli({"replace", firmware, "--picture", "2", "--source", pal_m2v});
  EXPECT_EQ(declined.status, 1) << declined.err;
  EXPECT_THAT(declined.err, HasSubstr("Replace picture?: This picture is an old copy that a move left behind: no "
                                      "pointer of the firmware leads to it, so the player does not show it. Do you "
                                      "want to replace it anyway? [No]"));
  EXPECT_THAT(declined.out, HasSubstr("Nothing was written.\n"));
  EXPECT_EQ(files.Read("fw.bin"), moved);

  // The moved picture is replaced without it; the old copy only with --force.
  const ProgramResult shown = Cli({"replace", firmware, "--picture", "1", "--source", pal_m2v});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.err, Not(HasSubstr("Replace picture?")));
  const ProgramResult forced = Cli({"replace", firmware, "--picture", "2", "--source", pal_m2v, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_THAT(forced.err, HasSubstr("Replace picture?: This picture is an old copy"));
  EXPECT_THAT(forced.err, HasSubstr("[Yes]"));
}

}  // namespace
}  // namespace mirvane::test
