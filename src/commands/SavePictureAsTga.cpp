#include "commands/SavePictureAsTga.h"

#include <sys/stat.h>

#include <optional>

#include "commands/OutputFile.h"
#include "export/ExportName.h"
#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"
#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/WorkDir.h"

namespace mirvane {
namespace {

// What tells a file written anew from one left as it was: its identity, size
// and modification time.
struct FileStamp {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

// Nothing when there is no file.
std::optional<FileStamp> Stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool SameFile(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

bool SavePictureAsTga(const Session& session, Window& window) {
  const FirmwareState& state = session.firmware;
  const PictureRecord& picture = session.Selected();
  Files& files = session.files;
  const std::string stream = JoinPath(session.work_dir, DecoderInputName(picture.Kind));
  RemovedAtEnd working_file(files, {stream});
  const FirmwareImage firmware(state.FirmwarePath, files.Read(state.FirmwarePath));
  files.Write(stream, ExtractStream(picture, state.ByteSwapped, firmware));

  const auto path = window.ShowSaveDialog(Dialog::SaveTga, kTgaFilter,
                                          ExportBaseName(state.FirmwareName, session.selected + 1));
  if (!path) return false;
  // The decoder leaves an existing file alone when it cannot decode, so only
  // a file that changed is a picture written now.
  const std::string tga = *path + ".tga";
  CheckOutputFile(files, *path, state.FirmwarePath);
  CheckOutputFile(files, tga, state.FirmwarePath);
  const auto before = Stamp(tga);
  DecodeToTga(session.runner, window, picture.Kind, stream, *path);
  const auto after = Stamp(tga);
  if (!after || (before && SameFile(*before, *after))) {
    window.ShowMessage(kTgaSaveError, "Error!", MessageIcon::Error);
    return false;
  }
  window.Log("Original TGA picture #" + std::to_string(session.selected + 1) + " saved.");
  return true;
}

}  // namespace mirvane
