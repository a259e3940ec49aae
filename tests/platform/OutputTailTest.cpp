/*
 * Feeds an OutputTail chunks of program output through Append and checks what Lines gives back: at
 * most the last three non-empty lines, with a tab turned into a space and other bytes outside
 * printable ASCII into '?'. A second test writes megabytes without a line end to check that the
 * text kept stays bounded.
 */
#include "platform/OutputTail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mirvane {
namespace {

using ::testing::ElementsAreArray;

TEST(OutputTail, KeepsTheLastLinesInPrintableText) {
  std::string flood;
  for (int k = 0; k < 5000; ++k) flood += "noise " + std::to_string(k) + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", {}, {}},
      {"one line without an end", {"no newline"}, {"no newline"}},
      {"the last three of five", {"1\n2\n3\n", "4\n5\n"}, {"3", "4", "5"}},
      {"a line split across chunks", {"first half ", "second half\n"}, {"first half second half"}},
      {"empty lines do not count", {"error: disk full\n\n\n"}, {"error: disk full"}},
      {"a progress display rewrites its line", {"10%\r20%\r100%\rdone\n"}, {"20%", "100%", "done"}},
      {"control and non-ASCII bytes", {"bad\x01" "byte\t\xC3\xA9\n"}, {"bad?byte ??"}},
      {"a flood keeps only its end", {flood}, {"noise 4997", "noise 4998", "noise 4999"}},
  };
  for (const Case& c : cases) {
    OutputTail tail;
    for (const std::string& chunk : c.chunks) tail.Append(chunk);
    EXPECT_THAT(tail.Lines(), ElementsAreArray(c.lines)) << c.name;
  }
}

TEST(OutputTail, MemoryStaysBoundedWhateverIsWritten) {
  OutputTail tail;
  const std::string block(100000, 'x');
  for (int k = 0; k < 50; ++k) tail.Append(block);
  tail.Append("\nthe end\n");
  const std::vector<std::string> lines = tail.Lines();
  // The 5,000,000 x bytes hold no line end, so whatever part of them is kept counts as one line,
  // with "the end" as the second.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "the end");
  size_t total = 0;
  // The + 1 stands for the line end that Lines leaves out.
  for (const std::string& line : lines) total += line.size() + 1;
  EXPECT_LE(total, OutputTail::kMaxBytes) << "only the last kilobyte is kept";
}

}  // namespace
}  // namespace mirvane
