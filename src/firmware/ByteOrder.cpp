#include "firmware/ByteOrder.h"

#include <utility>

#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"

namespace mirvane {

void SwapBytePairs(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

namespace {

// The bytes with every 16-bit word exchanged (an odd last byte kept), made
// in one pass into a buffer of their own.
std::vector<uint8_t> SwappedCopy(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = FileBuffer(bytes.size());
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    out[i] = bytes[i + 1];
    out[i + 1] = bytes[i];
  }
  if (i < bytes.size()) out[i] = bytes[i];
  return out;
}

}  // namespace

bool IsByteSwapped(uint16_t first_word) { return first_word == 0xFAA1 || first_word == 0x00BE; }

namespace {

// Sets ByteSwapped and FirstWord (the first word of the normalised bytes)
// from the first word as the file holds it; true for a byte-swapped dump.
bool RecordByteOrder(FirmwareState& state, uint16_t first_word) {
  state.ByteSwapped = IsByteSwapped(first_word);
  state.FirstWord = static_cast<int16_t>(
      state.ByteSwapped ? static_cast<uint16_t>(first_word << 8 | first_word >> 8) : first_word);
  return state.ByteSwapped;
}

}  // namespace

FirmwareImage NormaliseByteOrder(FirmwareState& state, AnalysisListener& listener, Files& files, FirmwareImage image,
                                 const std::string& work_dir) {
  if (!RecordByteOrder(state, image.U16(0))) return image;

  // Kept as users' scripts match it; see docs/architecture.md.
  listener.Log("Firmware is byte-swapped, preparing for anlysis...");
  const std::string copy_path = JoinPath(work_dir, work_file::kTmpBin);
  // The copy is made a word at a time: an odd last byte has no partner and
  // its read fails just past the end of the file. The stale copy of an
  // earlier firmware must not survive that.
  files.Remove(copy_path);
  if (image.size() % 2 != 0) image.Need(image.size() - 1, 2);
  // The one copy a byte-swapped dump needs: its normalised bytes.
  std::vector<uint8_t> normalised = SwappedCopy(image.bytes());
  image.CheckNotShortened();
  files.Write(copy_path, normalised);
  listener.Log("Preparing done!");
  return FirmwareImage(image.file(), std::move(normalised));
}

void NormaliseBytesInPlace(FirmwareState& state, std::vector<uint8_t>& bytes) {
  const uint16_t first_word = bytes.size() >= 2 ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : uint16_t{0};
  if (RecordByteOrder(state, first_word)) SwapBytePairs(bytes);
}

}  // namespace mirvane
