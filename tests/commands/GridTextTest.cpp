#include "commands/GridText.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(GridText, GridCellsAndFrameRates) {
  EXPECT_EQ(SizeCell(70000), "70000 B (68.36 kB)");
  EXPECT_EQ(SizeCell(98), "98 B ( 0.10 kB)");
  EXPECT_EQ(FrameRateText(29.97), "29.97");
  EXPECT_EQ(FrameRateText(25.0), "25.00");
}

}  // namespace
}  // namespace mirvane
