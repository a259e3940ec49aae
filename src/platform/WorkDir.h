#pragma once

#include <string>

namespace mirvane {

// The private directory of the work files: made with mkdtemp (mode 0700)
// under TempBase(), and removed with everything in it when the object goes.
// Nothing is ever written at a fixed name in a shared directory.
//
// A run killed outright cannot remove its directory. So each one holds the
// lock file kLock inside it, locked (flock) for as long as the object lives;
// the lock goes with the process however it ends. Before making its own, a
// WorkDir removes the abandoned ones (RemoveAbandonedWorkDirs).
class WorkDir {
 public:
  WorkDir();  // throws IoError when the directory cannot be made
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_fd_ = -1;
};

// Where private directories are made: $TMP, else $TMPDIR, else /tmp.
std::string TempBase();

// Removes the work directories under `base` ("mirvane-" and six characters,
// owned by this user, not a symbolic link) whose lock file no living run
// holds. A directory without a lock file is left alone: it is being made, or
// it is not one of ours. Returns how many were removed; errors are ignored.
int RemoveAbandonedWorkDirs(const std::string& base);

// The names of the work files; each lives directly in the work directory.
namespace work_file {
inline constexpr const char* kLock = "$lock";  // held while the run lives (WorkDir)
inline constexpr const char* kTmpBin = "$tmp.bin";
inline constexpr const char* kMpegM2v = "$mpeg.m2v";
inline constexpr const char* kTga = "$tga";
inline constexpr const char* kTgaTga = "$tga.tga";
inline constexpr const char* kMpegM4v = "$mpeg.m4v";
inline constexpr const char* kJpgResBmp = "$jpg_res.bmp";
inline constexpr const char* kJpgResJpg = "$jpg_res.jpg";
inline constexpr const char* kTmpYuv = "$tmp.yuv";
inline constexpr const char* kJpgResM2v = "$jpg_res.m2v";
inline constexpr const char* kJpgResM4v = "$jpg_res.m4v";
// Streams handed to the desktop's video player; they stay until the program
// ends, as the player may still be reading them.
inline constexpr const char* kPlayM2v = "$play.m2v";
inline constexpr const char* kPlayM4v = "$play.m4v";
}  // namespace work_file

}  // namespace mirvane
