#pragma once

#include <string>

namespace mirvane {

// The private directory of the work files: made with mkdtemp (mode 0700)
// under $TMP, else $TMPDIR, else /tmp, and removed with everything in it when
// the object goes. Nothing is ever written at a fixed name in a shared
// directory.
class WorkDir {
 public:
  WorkDir();  // throws IoError when the directory cannot be made
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The names of the work files; each lives directly in the work directory.
namespace work_file {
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
