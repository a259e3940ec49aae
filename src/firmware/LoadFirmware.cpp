#include "firmware/LoadFirmware.h"

#include <utility>

#include "platform/ContentHash.h"
#include "platform/FileIo.h"
#include "platform/IoError.h"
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

FirmwareImage LoadFirmware(FirmwareState& state, AnalysisListener& listener, Files& files, const std::string& path,
                           const std::string& work_dir, bool hash_content) {
  state.FirmwarePath = path;
  state.PicturesFound = false;

  state.Identity = {};
  // Refused before reading: anything but a regular file (a device never
  // ends, a FIFO may never deliver), and sizes the 32-bit offsets of the
  // firmware's records cannot address.
  const std::optional<FileStatus> status = files.Status(path);
  if (status && status->directory) throw IoError(path, std::nullopt, "is a directory, not a file");
  if (status && !status->regular)
    throw IoError(path, std::nullopt, "is not a regular file; only firmware files can be opened");
  if (status && status->identity.size >= kLargestFirmware)
    throw IoError(path, std::nullopt,
                  "is " + std::to_string(status->identity.size) + " bytes long; firmware files are smaller than 2 GiB");
  // Mapped where the system allows: no copy, and no fresh memory to clear
  // (which costs more than the reading itself). A file shortened meanwhile
  // by another program cannot end the program (MappedFile catches the read);
  // the analysis then fails as for a file changed while read (Shortened).
  // Otherwise read once into memory of our own, hashed as it comes in.
  uint64_t content_hash = 0;
  std::unique_ptr<MappedFile> mapped = files.MapForReading(path);
  std::vector<uint8_t> bytes;
  if (mapped) {
    if (hash_content) content_hash = ContentHash(mapped->bytes());
  } else if (hash_content) {
    bytes = files.ReadHashed(path, content_hash);
  } else {
    bytes = files.Read(path);
  }
  const int64_t size = mapped ? static_cast<int64_t>(mapped->bytes().size()) : static_cast<int64_t>(bytes.size());
  if ((status && size != status->identity.size) || (mapped && mapped->shortened()))
    throw ChangedWhileRead(path);
  if (status) {
    state.Identity = status->identity;
    state.Identity.content_hash = content_hash;
  }
  state.FirmwareName = BaseName(path);
  listener.FirmwareOpened(state.FirmwareName);
  listener.Log(std::string(50, '='));
  listener.Log("Binary file loaded: " + state.FirmwareName + ". Analyzing...");

  FirmwareImage image = mapped ? FirmwareImage(path, std::move(mapped)) : FirmwareImage(path, std::move(bytes));
  uint16_t first_word = image.U16(0);
  state.FirstWord = static_cast<int16_t>(first_word);
  if (first_word != 0xFAA1 && first_word != 0x00BE) {
    state.ByteSwapped = false;
    return image;
  }

  listener.Log("Firmware is byte-swapped, preparing for anlysis...");
  state.FirstWord = static_cast<int16_t>(static_cast<uint16_t>(first_word << 8 | first_word >> 8));
  state.ByteSwapped = true;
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
  return FirmwareImage(path, std::move(normalised));
}

}  // namespace mirvane
