// One JPEG conversion as Replace Image runs it, for bench/picture-quality:
//
//   convert_case TOOLS_DIR JPEG mpeg2|mpeg4 WIDTH HEIGHT FPS ROOM OUTPUT
//
// converts JPEG into a picture of that kind, size and frame rate within ROOM
// bytes with the programs of TOOLS_DIR, copies the encoder's output file to
// OUTPUT, and prints one line: "BYTES ATTEMPTS SECONDS" (BYTES the stream's
// length as it would be written), or "failed" and the last log line. With
// CONVERT_CASE_LOG set, the conversion's log lines go to standard error.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "convert/JpegConversion.h"
#include "platform/DiskFiles.h"
#include "platform/FileIo.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkDir.h"

namespace {

class CountingListener : public mirvane::Listener {
 public:
  int attempts = 0;
  std::string last;
  void Log(const std::string& line) override {
    if (line.rfind("Converting using", 0) == 0) ++attempts;
    if (std::getenv("CONVERT_CASE_LOG") != nullptr) std::cerr << line << "\n";
    last = line;
  }
  void Progress(int) override {}
  void Idle() override {}
  bool CancelRequested() override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::cerr << "usage: convert_case TOOLS_DIR JPEG mpeg2|mpeg4 WIDTH HEIGHT FPS ROOM OUTPUT\n";
    return 2;
  }
  try {
    mirvane::WorkDir work;
    mirvane::ConversionRequest request;
    request.source = argv[2];
    request.work_dir = work.path();
    request.picture.Kind = std::string(argv[3]) == "mpeg4" ? mirvane::StreamKind::Mpeg4 : mirvane::StreamKind::Mpeg2;
    request.picture.Width = std::stoi(argv[4]);
    request.picture.Height = std::stoi(argv[5]);
    request.picture.FrameRate = std::stod(argv[6]);
    request.room = std::stoi(argv[7]);
    mirvane::ProcessRunner runner(argv[1]);
    mirvane::DiskFiles files;
    CountingListener listener;
    const auto start = std::chrono::steady_clock::now();
    const mirvane::ConversionResult result = mirvane::ConvertJpeg(request, runner, files, listener);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.outcome != mirvane::ConversionResult::Outcome::Converted) {
      std::cout << "failed " << listener.last << "\n";
      return 1;
    }
    mirvane::WriteWholeFile(argv[8], mirvane::ReadWholeFile(result.stream.Path));
    std::cout << result.stream.Length << " " << listener.attempts << " " << seconds << "\n";
  } catch (const std::exception& e) {
    std::cerr << "convert_case: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
