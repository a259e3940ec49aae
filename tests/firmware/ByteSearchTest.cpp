#include "firmware/ByteSearch.h"

#include <random>

#include <gtest/gtest.h>

#include "firmware/FirmwareImage.h"

namespace mirvane {
namespace {

// The searches must give exactly the answer of a position-by-position loop:
// compared here on random bytes from a small alphabet (many near-matches)
// for many start and end positions, both parities, with each vector width
// the machine has.
class ByteSearchTest : public ::testing::TestWithParam<bool> {
 protected:
  ByteSearchTest() : bytes(300) {
    std::mt19937 rng(7);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() % 3);  // 0, 1, 2
  }

  void SetUp() override {
    if (GetParam() && !WideSearchVectorsAvailable()) GTEST_SKIP() << "this processor has no wide vectors";
    UseWideSearchVectors(GetParam());
  }
  void TearDown() override { UseWideSearchVectors(true); }

  std::optional<int64_t> NaiveEven(int64_t from, int64_t last, uint32_t value) const {
    for (int64_t q = from; q <= last; q += 2)
      if (Word(q) == value) return q;
    return std::nullopt;
  }

  uint32_t Word(int64_t q) const { return FirmwareImage::LoadU32(bytes.data() + q); }
  uint16_t Half(int64_t q) const { return static_cast<uint16_t>(bytes[q] | bytes[q + 1] << 8); }

  std::vector<uint8_t> bytes;
};

TEST_P(ByteSearchTest, MatchesTheNaiveLoop) {
  const int64_t size = static_cast<int64_t>(bytes.size());
  const uint32_t values[] = {0x00000000, 0x01000000, 0x00010000, 0x02010201, 0x01010101, 0xFFFFFFFF};
  for (uint32_t value : values) {
    for (int64_t from = 0; from < 40; ++from) {
      for (int64_t last = from; last <= size - 4; last += 7) {
        std::optional<int64_t> any, even, half, trio;
        for (int64_t q = from; q <= last && !any; ++q)
          if (Word(q) == value) any = q;
        even = NaiveEven(from, last, value);
        for (int64_t q = from; q <= last && !half; q += 2)
          if (Half(q) == static_cast<uint16_t>(value)) half = q;
        for (int64_t q = from; q <= last && !trio; ++q)
          if (Word(q) == value || Word(q) == 0x02020202 || Word(q) == 0x00000001) trio = q;
        ASSERT_EQ(FindWord(bytes.data(), from, last, value), any) << value << " " << from << " " << last;
        ASSERT_EQ(FindWordEven(bytes.data(), from, last, value), even) << value << " " << from << " " << last;
        ASSERT_EQ(FindHalfWordEven(bytes.data(), from, last, static_cast<uint16_t>(value)), half)
            << value << " " << from << " " << last;
        ASSERT_EQ(FindAnyWord(bytes.data(), from, last, value, 0x02020202, 0x00000001), trio);
      }
    }
  }
}

TEST_P(ByteSearchTest, SharedPassAnswersEachQueryAsItsOwnSearch) {
  // Sets of queries with froms of both parities, values that share bytes in
  // every lane, the same value from several froms, values that never occur,
  // and froms past `last`; each answer must be FindWordEven's.
  const int64_t size = static_cast<int64_t>(bytes.size());
  const uint32_t values[] = {0x00000000, 0x01000000, 0x00010000, 0x02010201, 0x01010101, 0xFFFFFFFF,
                             0x00000002, 0x02000100};
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    const int64_t last = size - 4 - static_cast<int64_t>(rng() % 40);
    std::vector<WordQuery> queries(1 + rng() % 12);
    for (WordQuery& q : queries) {
      q.value = values[rng() % std::size(values)];
      q.from = static_cast<int64_t>(rng() % static_cast<uint32_t>(size - 2));
      q.hit = 12345;  // stale: every query is answered afresh
    }
    FindWordsEven(bytes.data(), last, queries);
    for (const WordQuery& q : queries) {
      const std::optional<int64_t> alone =
          q.from <= last ? FindWordEven(bytes.data(), q.from, last, q.value) : std::nullopt;
      ASSERT_EQ(q.hit, alone) << "round " << round << ": " << q.value << " from " << q.from << " to " << last;
    }
  }
}

TEST_P(ByteSearchTest, SharedPassWithManyDistinctBytesPerLane) {
  // Up to 40 values over 60 byte values: the lanes hold more bytes than a
  // block compares at once, or too many to filter on at all.
  std::mt19937 rng(13);
  bytes.resize(5000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() % 60);
  const int64_t last = static_cast<int64_t>(bytes.size()) - 4;
  for (int round = 0; round < 60; ++round) {
    std::vector<WordQuery> queries(1 + rng() % 40);
    for (WordQuery& q : queries) {
      // Half of them a word that occurs, the others most likely not.
      const int64_t at = static_cast<int64_t>(rng() % static_cast<uint32_t>(last));
      q.value = rng() % 2 ? Word(at) : static_cast<uint32_t>(rng() % 60 * 0x01010101u);
      q.from = static_cast<int64_t>(rng() % static_cast<uint32_t>(last));
    }
    FindWordsEven(bytes.data(), last, queries);
    for (const WordQuery& q : queries)
      ASSERT_EQ(q.hit, NaiveEven(q.from, last, q.value)) << "round " << round << ": " << q.value << " from " << q.from;
  }
}

TEST_P(ByteSearchTest, LastMatchInARange) {
  bytes.assign(64, 0x11);
  const uint8_t word[4] = {1, 2, 3, 4};
  for (int64_t at : {5, 20, 41}) std::copy(word, word + 4, bytes.begin() + at);
  EXPECT_EQ(FindLastWord(bytes.data(), 0, 60, 0x04030201), 41);
  EXPECT_EQ(FindLastWord(bytes.data(), 0, 40, 0x04030201), 20);
  EXPECT_EQ(FindLastWord(bytes.data(), 6, 19, 0x04030201), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Widths, ByteSearchTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Narrow"; });

}  // namespace
}  // namespace mirvane
