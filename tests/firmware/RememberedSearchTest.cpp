// The searches that remember what they learned must answer exactly as a
// fresh byte-by-byte search would, in any order of calls.

#include <random>

#include <gtest/gtest.h>

#include "firmware/EndCodeSearch.h"
#include "firmware/StartCodeCache.h"

namespace mirvane {
namespace {

// The end-code search without memory: groups of bytes as the analysis reads them.
std::optional<int64_t> NaiveEndCode(const std::vector<uint8_t>& b, int64_t pos) {
  const int64_t size = static_cast<int64_t>(b.size());
  auto at = [&](int64_t x) -> uint8_t {
    // Running out of bytes inside a group is an error, while reaching the end between groups just
    // means no end code.
    if (x >= size) throw IoError("naive", size, "end");
    return b[static_cast<size_t>(x)];
  };
  while (pos < size) {
    if (at(pos++) != 0) continue;
    if (at(pos++) != 0) continue;
    if (at(pos++) != 1) {
      // Three bytes are consumed by now; going back two restarts at the second zero, so the group
      // in 00 00 00 01 is still recognised.
      pos -= 2;
      continue;
    }
    // A group with another code is passed over whole, so the answer depends on where the search
    // starts: in 00 00 01 00 00 01 B7 55 a search from 0 misses the B7 and one from 3 finds it.
    const uint8_t code = at(pos++);
    // The position returned is the one behind the code; a code that ends the data yields no
    // result.
    if (code == 0xB7 || code == 0xB9) return pos < size ? std::optional<int64_t>(pos) : std::nullopt;
  }
  return std::nullopt;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t size, std::vector<uint8_t> alphabet) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = alphabet[rng() % alphabet.size()];
  return bytes;
}

TEST(RememberedSearch, EndCodeSearchAgreesWithAFreshSearch) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // Mostly zeros and 01 so that groups interleave; few end codes.
    auto bytes = RandomBytes(rng, 200 + rng() % 200, {0, 0, 0, 0, 1, 1, 0xB3, 0x55, static_cast<uint8_t>(round % 3 ? 0x55 : 0xB7)});
    FirmwareImage image("x", bytes);
    // One object serves all calls of a round, so what it remembers from earlier starts is put to
    // the test.
    EndCodeSearch search(image);
    int64_t from = 0;
    while (from < image.size()) {
      std::optional<int64_t> expected;
      bool expected_error = false;
      try {
        expected = NaiveEndCode(bytes, from);
      } catch (const IoError&) {
        expected_error = true;
      }
      if (expected_error) {
        EXPECT_THROW(search.Find(from), IoError) << round << " from " << from;
      } else {
        EXPECT_EQ(search.Find(from), expected) << round << " from " << from;
      }
      from += 1 + static_cast<int64_t>(rng() % 9);
    }
  }
}

TEST(RememberedSearch, StartCodeCacheAgreesWithAFreshSearch) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    auto bytes = RandomBytes(rng, 100 + rng() % 100, {0, 0, 0, 1, 0x30});
    FirmwareImage image("x", bytes);
    StartCodeCache cache(image, 0x00010000u);  // 00 00 01 00
    for (int k = 0; k < 30; ++k) {
      // Starts jump back and forth and may lie up to 3 bytes past the end, where the error carries
      // the start itself instead of the image size.
      const int64_t from = static_cast<int64_t>(rng() % (bytes.size() + 4));
      std::optional<int64_t> expected;
      for (int64_t x = from; x + 4 <= image.size() && !expected; ++x)
        if (FirmwareImage::LoadU32(bytes.data() + x) == 0x00010000u) expected = x;
      if (expected) {
        EXPECT_EQ(cache.Find(from), *expected) << round << " from " << from;
      } else {
        try {
          cache.Find(from);
          ADD_FAILURE() << "no error from " << from;
        } catch (const IoError& e) {
          EXPECT_EQ(e.offset(), std::max<int64_t>(from, image.size()));
        }
      }
    }
  }
}

}  // namespace
}  // namespace mirvane
