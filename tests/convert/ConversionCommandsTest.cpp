#include "convert/ConversionCommands.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RecordingFrontEnd.h"

namespace mirvane {
namespace {

using ::testing::ElementsAre;

TEST(ConversionCommands, OptionsFollowTheChoicesInTheirOrder) {
  using Colors = ConversionChoices::Colors;
  EXPECT_THAT(ConversionOptions({}), ElementsAre("--24"));
  EXPECT_THAT(ConversionOptions({.colors = Colors::Palette256, .greyscale = true, .rotation = 270, .hmirror = true,
                                 .vmirror = true}),
              ElementsAre("--c256", "--g", "--r270", "--h", "--v"));
  // A rotation of 0 adds no option at all, where 90 adds "--r90".
  EXPECT_THAT(ConversionOptions({.colors = Colors::Palette16, .rotation = 0}), ElementsAre("--c16"));
  EXPECT_THAT(ConversionOptions({.rotation = 90}), ElementsAre("--24", "--r90"));
}

// A picture as rows of labelled samples, and the converter's and EXIF's
// operations on it, written out sample by sample.
using Picture = std::vector<std::vector<int>>;

// The sample in column x of row y moves to row x, counted from the right by y. So {1,2,3},{4,5,6}
// becomes {4,1},{5,2},{6,3}: the sides swap and the bottom row ends up on the left. The picture
// must have at least one row.
Picture TurnClockwise(const Picture& p) {
  Picture out(p[0].size(), std::vector<int>(p.size()));
  for (size_t y = 0; y < p.size(); ++y)
    for (size_t x = 0; x < p[0].size(); ++x) out[x][p.size() - 1 - y] = p[y][x];
  return out;
}
Picture MirrorLeftRight(Picture p) {
  for (auto& row : p) std::reverse(row.begin(), row.end());
  return p;
}
Picture MirrorTopBottom(Picture p) {
  std::reverse(p.begin(), p.end());
  return p;
}
// Swaps rows and columns: {1,2,3},{4,5,6} becomes {1,4},{2,5},{3,6}.
Picture Transpose(const Picture& p) {
  Picture out(p[0].size(), std::vector<int>(p.size()));
  for (size_t y = 0; y < p.size(); ++y)
    for (size_t x = 0; x < p[0].size(); ++x) out[x][y] = p[y][x];
  return out;
}

// As the converter applies the choices: turn, mirror left-right, top-bottom.
Picture Converter(Picture p, const ConversionChoices& c) {
  for (int k = 0; k < c.rotation / 90; ++k) p = TurnClockwise(p);
  if (c.hmirror) p = MirrorLeftRight(p);
  if (c.vmirror) p = MirrorTopBottom(p);
  return p;
}

// The stored picture shown upright, by the EXIF standard's meaning of each
// orientation value.
Picture Upright(const Picture& p, int orientation) {
  switch (orientation) {
    case 2: return MirrorLeftRight(p);
    case 3: return TurnClockwise(TurnClockwise(p));
    case 4: return MirrorTopBottom(p);
    case 5: return Transpose(p);
    case 6: return TurnClockwise(p);
    // A transpose and a half turn mirror the picture about its other diagonal: {1,2,3},{4,5,6}
    // becomes {6,3},{5,2},{4,1}.
    case 7: return TurnClockwise(TurnClockwise(Transpose(p)));
    case 8: return TurnClockwise(TurnClockwise(TurnClockwise(p)));
    default: return p;
  }
}

TEST(ConversionCommands, AnExifOrientationIsUndoneBeforeTheUsersChoices) {
  // Unequal sides and distinct samples make a wrong turn or mirror show up in the comparison.
  const Picture stored = {{1, 2, 3}, {4, 5, 6}};  // 3 wide, 2 high, every sample its own
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (int rotation : {0, 90, 180, 270}) {
      // The two low bits stand for the two mirrors, so 0 to 3 covers their four combinations.
      for (int mirrors = 0; mirrors < 4; ++mirrors) {
        const ConversionChoices user{.greyscale = true, .rotation = rotation, .hmirror = (mirrors & 1) != 0,
                                     .vmirror = (mirrors & 2) != 0};
        SCOPED_TRACE(std::to_string(orientation) + ", rotation " + std::to_string(rotation) + ", mirrors " +
                     std::to_string(mirrors));
        const ConversionChoices upright = Upright(user, orientation);
        // Pictures are compared and not the choices, since different choices can give the same
        // picture: a half turn equals both mirrors together. The left side converts the stored
        // picture with the merged choices, the right side sets it upright first and then applies
        // the user's.
        EXPECT_EQ(Converter(stored, upright), Converter(Upright(stored, orientation), user));
        EXPECT_TRUE(upright.greyscale) << "the colour choices stay";
        // An upright picture needs no correction, so here the choices themselves must come back
        // unchanged, not just equivalent ones.
        if (orientation == 1) {
          EXPECT_EQ(upright.rotation, user.rotation);
          EXPECT_EQ(upright.hmirror, user.hmirror);
          EXPECT_EQ(upright.vmirror, user.vmirror);
        }
      }
    }
  }
}

TEST(ConversionCommands, ConverterPassesKeepPathsWhole) {
  // Spaces and quotes are in the path to show that each path travels as one argument, without any
  // quoting added.
  const std::string tmp = "/tmp/a dir \"quoted\"";
  EXPECT_THAT(FirstConverterArgs("/pics/my photo.jpg", tmp, {"--24", "--r90"}),
              ElementsAre("/pics/my photo.jpg", "-w", "--jh", "--o", tmp + "/$jpg_res.bmp", "--24", "--r90"));
  EXPECT_THAT(SecondConverterArgs(tmp, 720, 576),
              ElementsAre(tmp + "/$jpg_res.bmp", "-j", "--jq100", "--o", tmp + "/$jpg_res.jpg", "--X720", "--Y576"));
  // The area may overhang the picture: 960 wide from -120 ends at 840, which is 120 beyond each
  // side of the 720.
  EXPECT_THAT(SecondConverterArgs(tmp, 720, 576, DrawnArea{-120, 0, 960, 576}),
              ElementsAre(tmp + "/$jpg_res.bmp", "-j", "--jq100", "--o", tmp + "/$jpg_res.jpg", "--X720", "--Y576",
                          "--P-120,0,960,576"));
}

TEST(ConversionCommands, NamesThatBeginWithADashAreNeverOptions) {
  // A relative JPEG name and a relative work directory (a relative $TMP).
  const auto first = FirstConverterArgs("-photo.jpg", "-tmp", {"--24"});
  EXPECT_THAT(first, ElementsAre("./-photo.jpg", "-w", "--jh", "--o", "./-tmp/$jpg_res.bmp", "--24"));
  EXPECT_THAT(SecondConverterArgs("-tmp", 720, 576),
              ElementsAre("./-tmp/$jpg_res.bmp", "-j", "--jq100", "--o", "./-tmp/$jpg_res.jpg", "--X720", "--Y576"));
  EXPECT_EQ(Jpeg2YuvArgs("-tmp", false).back(), "./-tmp/$jpg_res.jpg");
  EXPECT_EQ(Mpeg2EncArgs(7000, false, "-tmp/$jpg_res.m2v").back(), "./-tmp/$jpg_res.m2v");
  const auto xvid = XvidEncrawArgs("-tmp", "15", 720, 576, false, "-tmp/$jpg_res.m4v");
  EXPECT_EQ(xvid[1], "./-tmp/$tmp.yuv");
  EXPECT_EQ(xvid.back(), "./-tmp/$jpg_res.m4v");
}

TEST(ConversionCommands, FrameRateDecidesTheEncoderOptions) {
  EXPECT_THAT(Jpeg2YuvArgs("/t", false), ElementsAre("-Ip", "-L0", "-n1", "-v0", "-f25", "-j", "/t/$jpg_res.jpg"));
  EXPECT_THAT(Jpeg2YuvArgs("/t", true), ElementsAre("-Ip", "-L0", "-n1", "-v0", "-f29.97", "-j", "/t/$jpg_res.jpg"));
  EXPECT_THAT(Mpeg2EncArgs(7000, false, "/t/$jpg_res.m2v"),
              ElementsAre("-f", "3", "-n", "p", "-b", "7000", "-r", "16", "-a", "2", "-v", "0", "-o", "/t/$jpg_res.m2v"));
  EXPECT_THAT(Mpeg2EncArgs(10500, true, "/t/o.m2v"),
              ElementsAre("-f", "8", "-n", "n", "-b", "10500", "-r", "16", "-a", "2", "-v", "0", "-o", "/t/o.m2v"));
  EXPECT_THAT(YuvScalerArgs(), ElementsAre("-M", "NO_HEADER"));
  EXPECT_THAT(XvidEncrawArgs("/t", "15", 720, 480, true, "/t/$jpg_res.m4v"),
              ElementsAre("-i", "/t/$tmp.yuv", "-type", "0", "-single", "-cq", "15", "-w", "720", "-h", "480",
                          "-framerate", "29.97", "-frames", "1", "-lumimasking", "-qtype", "0", "-o",
                          "/t/$jpg_res.m4v"));
  EXPECT_THAT(XvidEncrawArgs("/t", "2", 720, 576, false, "o"),
              ::testing::Contains("25"));
  EXPECT_EQ(XvidEncrawArgs("/t", "4.125", 720, 576, false, "o")[6], "4.125") << "a quantizer between 4 and 5";
}

TEST(ConversionCommands, TheFirstPassLearnsTheSizeThePictureIsScaledTo) {
  EXPECT_THAT(FirstConverterArgs("/p/a.jpg", "/t", {"--24", "--r90"}, std::pair{576, 720}),
              ElementsAre("/p/a.jpg", "-w", "--jh", "--o", "/t/$jpg_res.bmp", "--24", "--r90", "--S576,720"));
}

}  // namespace
}  // namespace mirvane
