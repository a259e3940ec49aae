#pragma once

// What the replacement tests share: composed firmware from the real streams,
// a run of Open Firmware, Open Image and Replace Image on files in a private
// directory, and an independent composition of the expected result.

#include <string>

#include <gtest/gtest.h>

#include "firmware/FirmwareState.h"
#include "commands/ReplacePicture.h"
#include "support/FirmwareComposer.h"
#include "support/RecordingFrontEnd.h"
#include "support/TempDir.h"
#include "support/TestSession.h"

namespace mirvane::test {

inline constexpr uint32_t kBase = 0x4000;  // FlashSegmentBase of every composed firmware

// The log lines of every replacement.
inline constexpr const char* kReplacing = "Replacing the picture...";
inline constexpr const char* kCompleted = "Completed! The old picture is replaced with the new!";
inline constexpr const char* kAllDone = "All operations completed successfully!";
// The line that names the original kept beside the firmware `name`, on its
// first replacement.
inline std::string Kept(const std::string& name) { return "The original firmware is kept as " + name + ".orig"; }

// The first gap of the fragmented pictures: the analysis finds it by its zeros.
Bytes Gap32();

// Code-like bytes (0x90..0xB4: no zeros, no erased words, no start codes)
// with FA A1, the start-up code and the region marker (at 0x30000), so that
// pointers get the 0x4000 segment base.
FirmwareComposer FlashImage(size_t size);

// A sector table at `table` for the picture and its reference record behind
// it, as the firmware keeps them; returns the record's offset.
uint32_t AddReference(FirmwareComposer& fw, const Mpeg2Placement& picture, uint32_t table);

// 1 MiB: the erased area at 0x2030 (up to 0x20000), a fragmented PAL picture
// at 0x40020 with its reference and 4002 bytes of spare, a contiguous NTSC
// picture at 0x80000 with its reference, and 4 KiB erased at the end.
struct Mpeg2Firmware {
  FirmwareComposer fw;
  Mpeg2Placement pal, ntsc;
  uint32_t pal_record, ntsc_record;
};
Mpeg2Firmware ComposeMpeg2Firmware();

// 1 MiB: the PAL MPEG-4 chunk at 0x40000 (natural or swapped) with 1 KiB of
// zeros behind it, its size record (optional) and, 1 KiB further, its far
// pointer (optional); the last 128 KiB erased. (The analysis looks for a
// chunk's pointer only up to the unoccupied area, so the area lies behind it.)
struct Mpeg4Firmware {
  FirmwareComposer fw;
  ChunkPlacement chunk;
  uint32_t size_record, pointer;
};
Mpeg4Firmware ComposeMpeg4Firmware(bool swapped, bool with_size_record = true, bool with_pointer = true);

// The firmware bytes expected after an MPEG-2 stream write, reckoned byte by
// byte: stream byte k goes after k div block gaps (none with block 0), then
// two zeros and 01 B9 pairs run to `fill_end` (a lone 01 when one byte is
// left). Moved, `at` is the area's start and a gap comes first. Returns the
// position after the fill.
size_t ExpectMpeg2Write(Bytes& fw, size_t at, bool moved, const Bytes& gap, size_t block, const Bytes& stream,
                        size_t fill_end);

class ReplaceTest : public ::testing::Test {
 protected:
  // Writes the firmware under `name` (a new firmware file: no original kept
  // beside it yet), analyses it as Open Firmware does and selects grid row
  // `row`.
  void Load(const std::string& name, const Bytes& bytes, int row = 1);
  // Answers the Open Image dialog with a file of these bytes.
  void Choose(const std::string& name, const Bytes& bytes);
  // Clicks Replace Image with these answers (and `other_format` to the
  // question about a stream of another size or frame rate); the log holds
  // only its lines, up to "All operations completed successfully!", and the
  // analysis that follows a replacement goes to analysed_again. After a
  // replacement, the session's state must be the file's (ExpectStateOfTheFile).
  ReplaceOutcome Replace(bool move, bool force);
  ReplaceOutcome Replace(bool move, bool force, Files& through);
  // A new analysis of the firmware file as it is now, in a state of its own.
  FirmwareState Reanalyse();
  // The session's state and selection are those a new analysis of the file
  // gives, and the log of the analysis after the replacement ends with where
  // the picture now lies.
  void ExpectStateOfTheFile();

  Bytes FirmwareBytes() const;
  std::string WorkingCopy() const;

  TempDir files;
  TestSession t;
  Session& session = t.session;
  FirmwareState& state = session.firmware;
  RecordingFrontEnd ui;
  std::vector<std::string> analysed_again;  // the log after kAllDone
  std::string firmware;
  // The layout tests write streams of any size into any picture.
  bool other_format = true;
  // Replace works from the bytes the analysis read, as after Open Firmware;
  // off, it reads the firmware file again.
  bool from_analysed_bytes = true;
};

}  // namespace mirvane::test
