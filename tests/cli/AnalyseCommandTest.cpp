// mirvane-cli analyze, run as a program: output, exit status, and that
// nothing is left outside the private work directory.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/FirmwareComposer.h"
#include "support/RunProgram.h"
#include "support/SyntheticStreams.h"
#include "support/TempDir.h"

namespace mirvane {
namespace {

using test::Bytes;
using test::FirmwareComposer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class AnalyseCommandTest : public ::testing::Test {
 protected:
  test::ProgramResult Analyse(const std::string& path, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"analyze", path};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::RunProgram("mirvane-cli", args, "", {{"TMP", tmp.path()}});
  }
  bool TmpIsEmpty() const { return std::filesystem::is_empty(tmp.path()); }

  test::TempDir files;
  test::TempDir tmp;  // the program's $TMP: its work directory goes there
};

// A firmware starting FA A1 with one MPEG-2 picture and a 1 MiB final run.
Bytes FlashFirmware() {
  FirmwareComposer fw(0x200000);
  fw.FlashSignature().Erased(0x100000, 0x100000);
  fw.PlaceMpeg2(0x1000, test::SyntheticMpeg2(720, 576, 0x23, 4000), {.zero_fill = 100, .after = 0x5A});
  return fw.bytes();
}

TEST_F(AnalyseCommandTest, PrintsTheLogOfTheWholeAnalysis) {
  auto r = Analyse(files.Write("fw.bin", FlashFirmware()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(50, '=') + "\n" +
                       "Binary file loaded: fw.bin. Analyzing...\n"
                       "Search of unoccupied space in the flash...\n"
                       "Unoccupied space found at 0x00100000, 1023.88kB\n"
                       "Search of original pictures...\n"
                       "---------------------- Picture #1 -----------------------------------\n"
                       "MPEG2 Video 720x576 25.00 fps stream found at 0x00001000 - 0x00001FA0,\n"
                       "non-fragmented.\n"
                       "Picture data size is 0x0FA0 (4000 bytes)\n"
                       "Spare space  0x0062 (98 bytes) found.\n"
                       "Search complete!\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(AnalyseCommandTest, AnOutputThatCannotBeWrittenIsAnInputOutputError) {
  const std::string fw = files.Write("fw.bin", FlashFirmware());
  for (const char* form : {"", "--grid", "--json"}) {
    const std::string command = "exec '" + std::string(MIRVANE_BUILD_DIR) + "/mirvane-cli' analyze '" + fw + "' " + form + " > /dev/full";
    auto r = test::RunProgram("/bin/sh", {"-c", command}, "", {{"TMP", tmp.path()}});
    EXPECT_EQ(r.status, 4) << form;
    EXPECT_THAT(r.err, HasSubstr("cannot write the standard output")) << form;
  }
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(AnalyseCommandTest, ByteSwappedFirmwareIsOnlyRead) {
  const Bytes swapped = test::Swapped(FlashFirmware());
  const std::string path = files.Write("fw.bin", swapped);
  auto r = Analyse(path);
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("Binary file loaded: fw.bin. Analyzing...\n"
                               "Firmware is byte-swapped, preparing for anlysis...\n"
                               "Preparing done!\n"
                               "Search of unoccupied space in the flash...\n"
                               "Unoccupied space found at 0x00100000, 1023.88kB\n"));
  EXPECT_EQ(files.Read("fw.bin"), swapped);
  EXPECT_TRUE(TmpIsEmpty()) << "the work directory and $tmp.bin go when the program ends";
}

TEST_F(AnalyseCommandTest, GridAndJsonInsteadOfTheLog) {
  const std::string path = files.Write("fw.bin", FlashFirmware());
  auto grid = Analyse(path, {"--grid"});
  EXPECT_EQ(grid.status, 0);
  EXPECT_EQ(grid.out, "1\tMPEG2 Video  720x 576, 25.00 fps\t0x00001000\t4000 B ( 3.91 kB)\t98 B ( 0.10 kB)\n");

  auto json = Analyse(path, {"--json"});
  EXPECT_EQ(json.status, 0);
  auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["FirstWord"], 0xA1FA);
  EXPECT_EQ(j["ByteSwapped"], false);
  EXPECT_EQ(j["FreeSpaceAddr"], 0x100000);
  EXPECT_EQ(j["FreeSpaceSize"], 0x100000 - 128);
  EXPECT_EQ(j["PicturesFound"], true);
  ASSERT_EQ(j["pictures"].size(), 1u);
  const auto& p = j["pictures"][0];
  EXPECT_EQ(p["Kind"], "Mpeg2");
  EXPECT_EQ(p["StreamStart"], 0x1000);
  EXPECT_EQ(p["StreamEnd"], 0x1FA0);
  EXPECT_EQ(p["AreaEnd"], 0x1FA0 + 100);
  EXPECT_EQ(p["DataSize"], 4000);
  EXPECT_EQ(p["SpareSize"], 98);
  EXPECT_EQ(p["Width"], 720);
  EXPECT_EQ(p["FrameRate"], 25.0);

  EXPECT_EQ(Analyse(path, {"--grid", "--json"}).status, 2);
}

TEST_F(AnalyseCommandTest, BadInputsEndWithAClearMessage) {
  // A plain sentence first, then the technical detail, a line each.
  struct Case {
    std::string name;
    Bytes bytes;
    std::string plain;
    std::string detail;
  } cases[] = {
      {"empty.bin", {}, "empty.bin does not look like a DVD-player firmware: it is empty.",
       "empty.bin: offset 0 (0x00000000): read past the end of the file"},
      {"one.bin", {0xFA}, "one.bin does not look like a DVD-player firmware: it is only 1 byte long.",
       "one.bin: offset 1 (0x00000001): read past the end of the file"},
      {"eleven.bin", {0xFA, 0xA1, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       "eleven.bin does not look like a DVD-player firmware: it is only 11 bytes long.",
       "eleven.bin: offset 11 (0x0000000B)"},
      {"odd.bin", {0xA1, 0xFA, 1, 2, 3}, "odd.bin does not look like a DVD-player firmware: it is only 5 bytes long.",
       "odd.bin: offset 5 (0x00000005)"},
  };
  for (const Case& c : cases) {
    auto r = Analyse(files.Write(c.name, c.bytes));
    EXPECT_EQ(r.status, 4) << c.name;
    EXPECT_THAT(r.err, StartsWith("mirvane-cli: " + c.plain + "\nmirvane-cli: ")) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.detail)) << c.name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << "two lines";
    EXPECT_THAT(r.out, HasSubstr("Binary file loaded: " + c.name)) << "lines before the error stay";
    EXPECT_TRUE(TmpIsEmpty());
  }
}

TEST_F(AnalyseCommandTest, MissingDirectoryAndUnreadableFiles) {
  auto missing = Analyse(files.File("missing.bin"));
  EXPECT_EQ(missing.status, 4);
  EXPECT_THAT(missing.err, HasSubstr("missing.bin: cannot open"));

  auto directory = Analyse(files.path());
  EXPECT_EQ(directory.status, 4);
  EXPECT_THAT(directory.err, HasSubstr("is a directory"));

  if (::geteuid() != 0) {  // root reads every file
    const std::string path = files.Write("locked.bin", FlashFirmware());
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_EQ(Analyse(path).status, 4);
  }
}

TEST_F(AnalyseCommandTest, DemoFirmwareOfTheQuickStart) {
  auto r = Analyse(std::string(MIRVANE_BUILD_DIR) + "/demo/demo.bin", {"--grid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "1*\tMPEG2 Video  720x 576, 25.00 fps\t0x00040020\t32800 B (32.03 kB)\t3936 B ( 3.84 kB)\n"
            "2\tMPEG2 Video  720x 480, 29.97 fps\t0x00100000\t28283 B (27.62 kB)\t12000 B (11.72 kB)\n"
            "3*\tMPEG4 Video  720x 576, 25.00 fps\t0x00180000\t25988 B (25.38 kB)\t16384 B (16.00 kB)\n");
}

TEST_F(AnalyseCommandTest, WrongUsage) {
  EXPECT_EQ(test::RunProgram("mirvane-cli", {}).status, 2);
  EXPECT_EQ(test::RunProgram("mirvane-cli", {"analyze"}).status, 2);
  EXPECT_EQ(test::RunProgram("mirvane-cli", {"frobnicate", "x"}).status, 2);
  auto help = test::RunProgram("mirvane-cli", {"analyze", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("FIRMWARE"));
}

}  // namespace
}  // namespace mirvane
