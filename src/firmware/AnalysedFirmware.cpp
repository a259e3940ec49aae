#include "firmware/AnalysedFirmware.h"

#include "firmware/LoadFirmware.h"

namespace mirvane {
namespace {

// Whether the file now at `status` can still be the one analysed, before
// looking at its bytes: same file, size and time.
bool SameFileAsAnalysed(const std::optional<FileStatus>& status, const FileIdentity& analysed) {
  if (!status) return false;
  FileIdentity now = status->identity;
  now.content_hash = analysed.content_hash;
  return now == analysed;
}

}  // namespace

IoError NotTheAnalysedFile(const std::string& path) {
  return IoError(path, std::nullopt,
                 "is no longer the file that was analysed (it was changed or replaced since); nothing was "
                 "written: open it again");
}

std::span<const uint8_t> AnalysedFirmware::CheckedBytes(Files& files) {
  const std::string& path = state.FirmwarePath;
  const FileIdentity& analysed = state.Identity;
  if (!SameFileAsAnalysed(files.Status(path), analysed)) throw NotTheAnalysedFile(path);
  if (!bytes_.empty()) {
    // A hash of 0 means the analysis did not hash the file (a session that
    // only reads it): then the file's size and time are the check.
    if (analysed.content_hash != 0 && files.HashOf(path) != analysed.content_hash) throw NotTheAnalysedFile(path);
    return bytes_;
  }
  uint64_t hash = 0;
  std::vector<uint8_t> bytes = files.ReadHashed(path, hash);
  if (static_cast<int64_t>(bytes.size()) != analysed.size || (analysed.content_hash != 0 && hash != analysed.content_hash))
    throw NotTheAnalysedFile(path);
  // A file replaced between the status and the read is another file.
  if (!SameFileAsAnalysed(files.Status(path), analysed)) throw NotTheAnalysedFile(path);
  if (state.ByteSwapped) SwapBytePairs(bytes);
  bytes_ = std::move(bytes);
  return bytes_;
}

std::vector<uint8_t> AnalysedFirmware::TakeCheckedBytes(Files& files) {
  CheckedBytes(files);
  return std::move(bytes_);
}

}  // namespace mirvane
