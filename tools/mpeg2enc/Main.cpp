// mpeg2enc: encodes the first frame of a YUV4MPEG2 stream on standard input
// as a one-picture MPEG-2 stream whose length follows the bitrate.
//
//   mpeg2enc -f FORMAT -n p|n|s -b KBITS -r RADIUS -a ASPECT -v LEVEL -o OUT
//
// "-b" is read as the bits that one frame time carries at that rate: the
// picture takes at most KBITS * 1000 / 8 / fps bytes (never more than a
// main-level decoder's buffer, 229,376 bytes), and as many of them as the
// encoder can use. "-a" is written as the stream's aspect ratio code.
#include <iostream>
#include <stdexcept>

#include "common/AtomicFile.h"
#include "common/CommandLine.h"
#include "mpeg2enc/IntraMpeg2.h"
#include "mpeg2enc/Y4mFrame.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
  CLI::App app{"Encodes one YUV4MPEG2 frame from standard input as an MPEG-2 intra picture", "mpeg2enc"};
  std::string output, norm = "p";
  int format = 3, radius = 16, aspect = 2, verbosity = 1;
  int64_t kbits = 0;
  app.add_option("-f", format, "output format: 3 generic MPEG-2, 8 DVD (both give the same still)")
      ->check(CLI::Range(0, 13));
  app.add_option("-n", norm, "video norm for a stream without a frame rate: p PAL, n NTSC, s SECAM")
      ->check(CLI::IsMember({"p", "n", "s"}));
  app.add_option("-b", kbits, "bitrate in kbit/s: the picture's budget is the bits of one frame time")->required();
  app.add_option("-r", radius, "motion search radius (a still has no motion: accepted, unused)")
      ->check(CLI::Range(0, 2048));
  app.add_option("-a", aspect, "aspect ratio code: 1 square samples, 2 4:3, 3 16:9, 4 2.21:1")
      ->check(CLI::Range(1, 4));
  app.add_option("-v", verbosity, "verbosity: 0 quiet")->check(CLI::Range(0, 2));
  app.add_option("-o", output, "output MPEG-2 elementary stream")->required();
  const int status = tools::ParseOrUsage(app, argc, argv);
  if (status >= 0) return status;

  try {
    std::ios::sync_with_stdio(false);
    // libavcodec's own messages only when asked for: its errors reach the
    // user through the exceptions below.
    av_log_set_level(verbosity > 1 ? AV_LOG_INFO : AV_LOG_QUIET);
    const tools::Y4mFrame frame = tools::ReadY4mFrame(std::cin);
    tools::Mpeg2Still still;
    if (frame.rate_num > 0) {
      still.rate_num = frame.rate_num;
      still.rate_den = frame.rate_den;
    } else if (norm == "n") {
      still.rate_num = 30000;
      still.rate_den = 1001;
    }
    still.aspect_code = aspect;
    // The bits of one frame time, in bytes; a rate of 0 or less gets the
    // shortest picture the encoder makes.
    const long double bytes = static_cast<long double>(kbits) * 1000 * still.rate_den / (8.0L * still.rate_num);
    still.budget = bytes <= 0 ? 0 : bytes >= tools::kLargestStill ? tools::kLargestStill : static_cast<int64_t>(bytes);
    still.bit_rate = kbits * 1000;
    const std::vector<uint8_t> stream = tools::EncodeMpeg2Still(still, frame);
    tools::WriteFileAtomically(output, stream);
    if (verbosity > 0)
      std::cerr << "mpeg2enc: " << frame.width << "x" << frame.height << ", " << stream.size() << " bytes of at most "
                << still.budget << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mpeg2enc: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
