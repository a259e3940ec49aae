// jpeg2yuv and the frame the converter carries in its JPEG: used byte for
// byte while every check of it holds, the JPEG decoded as before otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/CarriedFrame.h"
#include "pvw32con/JpegWriter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/TestBmp.h"

namespace mirvane::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 320, kHeight = 288;  // a frame of three segments

// A smooth RGB picture as a baseline JPEG.
Bytes PlainJpeg(int width, int height) {
  Bytes rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = 90;
    }
  return tools::EncodeJpeg(rgb, width, height, 100);
}

// A frame no decoding of that JPEG gives: a pattern in every plane.
tools::VideoFrame PatternFrame(int width, int height) {
  tools::VideoFrame f;
  f.width = width;
  f.height = height;
  const size_t chroma = static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
  for (size_t k = 0; k < static_cast<size_t>(width) * height; ++k) f.y.push_back(static_cast<uint8_t>(16 + k * 7 % 220));
  for (size_t k = 0; k < chroma; ++k) {
    f.cb.push_back(static_cast<uint8_t>(16 + k * 13 % 225));
    f.cr.push_back(static_cast<uint8_t>(240 - k * 5 % 225));
  }
  return f;
}

using Segment = JpegSegment;

Bytes Piece(const Bytes& b, Segment s) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(s.at), b.begin() + static_cast<std::ptrdiff_t>(s.at + s.size));
}

// The file with its APP9 segments replaced by `segments`, in that order.
Bytes WithSegments(const Bytes& carried, const std::vector<Bytes>& segments) {
  const std::vector<Segment> old = App9Segments(carried);
  Bytes out(carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(old.front().at));
  for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), carried.begin() + static_cast<std::ptrdiff_t>(old.back().at + old.back().size), carried.end());
  return out;
}

std::string Header(int width, int height) {
  return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 Ip A1:1 C420mpeg2\nFRAME\n";
}

ProgramResult Jpeg2yuv(const TempDir& dir, const Bytes& jpeg) {
  const std::string path = dir.Write("in.jpg", jpeg);
  return RunProgram(JPEG2YUV_OWN_PROGRAM, {"-Ip", "-L0", "-n1", "-v0", "-f25", "-j", path});
}

TEST(CarriedFrame, Jpeg2yuvWritesTheCarriedFrameByteForByte) {
  TempDir dir;
  // The smallest frame, one segment nearly full (65,487 of 65,489 bytes),
  // one byte into a second segment, three segments, an odd size.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{139, 313}, std::pair{118, 370}, std::pair{kWidth, kHeight},
                      std::pair{41, 23}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const tools::VideoFrame frame = PatternFrame(w, h);
    const Bytes carried = tools::WithCarriedFrame(PlainJpeg(w, h), frame);
    const auto run = Jpeg2yuv(dir, carried);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string want = Header(w, h);
    for (const auto* plane : {&frame.y, &frame.cb, &frame.cr}) want.append(plane->begin(), plane->end());
    EXPECT_TRUE(run.out == want);
  }
}

struct AlteredCase {
  const char* name;
  // The altered file from the carried one and the plain JPEG (its picture),
  // and the plain JPEG of the same change (what decoding it gives).
  std::function<Bytes(const Bytes& carried)> alter;
  std::function<Bytes(const Bytes& plain)> plain_alike;
};

TEST(CarriedFrame, AnyChangeAfterTheFrameWasWrittenMeansTheJpegIsDecodedAsBefore) {
  const Bytes plain = PlainJpeg(kWidth, kHeight);
  const Bytes carried = tools::WithCarriedFrame(plain, PatternFrame(kWidth, kHeight));
  const std::vector<Segment> segments = App9Segments(carried);
  ASSERT_EQ(segments.size(), 3u);
  const Bytes s0 = Piece(carried, segments[0]), s1 = Piece(carried, segments[1]), s2 = Piece(carried, segments[2]);
  const size_t carried_size = segments[2].at + segments[2].size - segments[0].at;
  // A byte of the entropy-coded data, halfway through the file, that is
  // not a marker and stays none when changed.
  size_t scan_byte = plain.size() / 2;
  while (plain[scan_byte] >= 0xFE || plain[scan_byte - 1] == 0xFF) ++scan_byte;
  const auto flip_scan = [](Bytes b, size_t at) {
    b[at] ^= 0x01;
    return b;
  };
  const auto same = [](const Bytes& b) { return b; };
  // In every segment: the version byte, after the 14-byte identifier.
  const auto version_two = [](Bytes s) {
    s[4 + 14] = 2;
    return s;
  };
  const auto cut_last_byte = [](Bytes s) {
    s.pop_back();
    const size_t length = s.size() - 2;
    s[2] = static_cast<uint8_t>(length >> 8);
    s[3] = static_cast<uint8_t>(length);
    return s;
  };
  const auto frame_byte_changed = [](Bytes s) {
    s.back() ^= 0x40;
    return s;
  };
  const Bytes other_plain = PlainJpeg(kWidth, kHeight + 2);
  const AlteredCase cases[] = {
      {"scan_changed", [&](const Bytes& c) { return flip_scan(c, scan_byte + carried_size); },
       [&](const Bytes& p) { return flip_scan(p, scan_byte); }},
      {"segment_missing", [&](const Bytes& c) { return WithSegments(c, {s0, s2}); }, same},
      {"segment_doubled", [&](const Bytes& c) { return WithSegments(c, {s0, s1, s1, s2}); }, same},
      {"out_of_order", [&](const Bytes& c) { return WithSegments(c, {s0, s2, s1}); }, same},
      {"segment_cut", [&](const Bytes& c) { return WithSegments(c, {s0, s1, cut_last_byte(s2)}); }, same},
      {"frame_changed", [&](const Bytes& c) { return WithSegments(c, {s0, frame_byte_changed(s1), s2}); }, same},
      {"another_version",
       [&](const Bytes& c) { return WithSegments(c, {version_two(s0), version_two(s1), version_two(s2)}); }, same},
      {"another_size",
       [&](const Bytes&) { return tools::WithCarriedFrame(other_plain, PatternFrame(kWidth, kHeight)); },
       [&](const Bytes&) { return other_plain; }},
  };
  TempDir dir;
  const auto with_frame = Jpeg2yuv(dir, carried);
  ASSERT_EQ(with_frame.status, 0) << with_frame.err;
  for (const AlteredCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto altered = Jpeg2yuv(dir, c.alter(carried));
    const auto decoded = Jpeg2yuv(dir, c.plain_alike(plain));
    ASSERT_EQ(altered.status, 0) << altered.err;
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_TRUE(altered.out == decoded.out);
    EXPECT_FALSE(altered.out == with_frame.out);
  }
}

}  // namespace
}  // namespace mirvane::test
