#include "firmware/LoadFirmware.h"

#include <utility>

#include "firmware/ByteOrder.h"
#include "platform/ContentHash.h"
#include "platform/IoError.h"
#include "platform/Paths.h"

namespace mirvane {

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
  return NormaliseByteOrder(state, listener, files, std::move(image), work_dir);
}

}  // namespace mirvane
