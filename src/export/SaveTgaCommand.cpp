#include "export/SaveTgaCommand.h"

#include <sys/stat.h>

#include <optional>

#include "app/WorkDir.h"
#include "export/ExportName.h"
#include "export/RemovedAtEnd.h"
#include "export/StreamExtraction.h"
#include "export/TgaDecoder.h"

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

bool Savepicture1Click(FirmwareState& state, WindowOps& window) {
  const StreamKind kind = state.Selected().Kind;
  const std::string stream = WorkPath(state.TempDir, DecoderInputName(kind));
  RemovedAtEnd working_file({stream});
  ExtractSelectedStream(state, ReadChosenFirmware(state), stream);

  const auto path = window.ShowSaveDialog(Dialog::SaveTga, kTgaFilter, ExportBaseName(state));
  if (!path) return false;
  state.LastPath = *path;
  // The decoder leaves an existing file alone when it cannot decode, so only
  // a file that changed is a picture written now.
  const std::string tga = *path + ".tga";
  const auto before = Stamp(tga);
  DecodeToTga(state, window, kind, stream, *path);
  const auto after = Stamp(tga);
  if (!after || (before && SameFile(*before, *after))) {
    window.ShowMessage(kTgaSaveError, "Error!", MessageIcon::Error);
    return false;
  }
  window.AppendLog("Original TGA picture #" + std::to_string(state.SelectedPicture + 1) + " saved.");
  return true;
}

}  // namespace mirvane
