/*
 * Checks JpegEndsWhole against complete, cut and odd inputs, all derived in memory from two photos
 * of the test data or written out as a few bytes. The derived files are built first, then one
 * table pairs each input with the expected answer and a single loop compares them. An end marker
 * counts only once a scan has begun.
 */
#include "pvw32con/JpegEnd.h"

#include <gtest/gtest.h>

#include "support/FirmwareComposer.h"

namespace tools {
namespace {

using mirvane::test::Bytes;
using mirvane::test::ReadTestData;

// Takes its first argument by value, so the caller's bytes stay as they were.
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(JpegEndsWhole, OnlyAScanFollowedByItsEndOfImage) {
  const Bytes photo = ReadTestData("photo_640x480.jpg");
  const Bytes progressive = ReadTestData("photo_progressive.jpg");
  // An APP1 segment whose content holds a whole small JPEG, end marker and
  // all, in front of the frame: only an end behind the scan counts.
  const Bytes thumbnail_segment = {0xFF, 0xE1, 0x00, 0x08, 0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x00};
  // Gives the file a new start marker, then the segment, then the photo without its own first two
  // bytes, so that only one start of image stands in front.
  const Bytes with_thumbnail = Join(Join({0xFF, 0xD8}, thumbnail_segment), Bytes(photo.begin() + 2, photo.end()));
  // The cut removes the photo's own end marker but leaves the thumbnail's FF D9, which a plain
  // search for the marker would wrongly accept.
  const Bytes cut_with_thumbnail(with_thumbnail.begin(), with_thumbnail.end() - 2000);
  struct Case {
    const char* name;
    Bytes bytes;
    // True also for data that is no JPEG at all: only a JPEG that breaks off is reported as not
    // whole.
    bool whole;
  } cases[] = {
      {"baseline", photo, true},
      {"progressive", progressive, true},
      {"thumbnail in front", with_thumbnail, true},
      {"trailing bytes after the end", Join(photo, Bytes(100, 0x00)), true},
      {"not a JPEG", Bytes{'B', 'M', 0x00, 0x00}, true},
      {"cut in the scan", Bytes(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(photo.size() / 2)), false},
      {"last byte missing", Bytes(photo.begin(), photo.end() - 1), false},
      {"cut, with the thumbnail's end in front", cut_with_thumbnail, false},
      {"cut in a segment", Bytes(photo.begin(), photo.begin() + 30), false},
      {"start of image only", Bytes{0xFF, 0xD8}, false},
      {"end before any scan", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(JpegEndsWhole(c.bytes), c.whole) << c.name;
}

}  // namespace
}  // namespace tools
