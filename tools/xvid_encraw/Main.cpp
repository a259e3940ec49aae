// xvid_encraw: encodes one raw I420 frame as a single intra MPEG-4 picture
// with the fixed header and layout the firmware tool relies on.
//
//   xvid_encraw -i RAW -type 0 -single -cq Q -w W -h H -framerate F -frames 1
//               -lumimasking -qtype 0 -o OUT
//
// Q may have decimals (4.37): the macroblocks that lose the least picture per
// bit saved are coded at the next coarser whole quantizer until they save
// about that share of what it would save (QuantizerMix), so the length falls
// step by step between two whole quantizers.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "common/AtomicFile.h"
#include "common/CommandLine.h"
#include "common/HugePageHeap.h"
#include "xvid_encraw/FrameRate.h"
#include "xvid_encraw/Mpeg4Header.h"
#include "xvid_encraw/RawFrame.h"
#include "xvid_encraw/XvidEncoder.h"

int main(int argc, char** argv) {
  CLI::App app{"Encodes one raw I420 frame as an MPEG-4 intra picture (options take one dash)", "xvid_encraw"};
  app.set_help_flag("--help", "Print this help and exit");  // -h is the height
  std::string input, output;
  int input_type = 0, width = 0, height = 0, frames = 1, quant_type = 0;
  double fps = 25.0, quantizer = 0;
  bool single_pass = false, masking = false;
  app.add_option("-i", input, "raw I420 frame")->required();
  app.add_option("--type", input_type, "input type: 0 = raw I420")->check(CLI::IsMember({0}));
  app.add_flag("--single", single_pass, "single-pass encoding (the only mode)");
  app.add_option("--cq", quantizer,
                 "fixed quantizer, decimals mixing it with the next coarser one; above 31 counts as 31")
      ->required()
      ->check(CLI::Range(1.0, 9999.0));
  app.add_option("-w", width, "width in samples")->required()->check(CLI::Range(16, 4096));
  app.add_option("-h", height, "height in samples")->required()->check(CLI::Range(16, 4096));
  app.add_option("--framerate", fps, "frames per second, e.g. 25 or 29.97");
  app.add_option("--frames", frames, "frames to encode: 1")->check(CLI::IsMember({1}));
  app.add_flag("--lumimasking", masking, "luminance masking");
  app.add_option("--qtype", quant_type, "quantization: 0 = H.263")->check(CLI::IsMember({0}));
  app.add_option("-o", output, "output MPEG-4 elementary stream")->required();

  const int status = tools::ParseOrUsage(app, argc, argv,
                                         {"type", "single", "cq", "framerate", "frames", "lumimasking", "qtype"});
  if (status >= 0) return status;

  try {
    const tools::TimeBase time = tools::TimeBaseOf(fps);
    tools::IntraPictureSettings settings;
    settings.width = width;
    settings.height = height;
    // The size search may step past 31 when no picture fits; MPEG-4 has no
    // coarser quantizer, so those attempts give the quantizer-31 picture.
    const int whole = static_cast<int>(std::floor(std::min(quantizer, 31.0)));
    settings.quantizer = whole;
    if (whole < 31) {
      // Less than half a macroblock's worth is the whole quantizer, all but
      // half of one the next.
      const int count = tools::MacroblockCount(width, height);
      const double share = quantizer - whole;
      if (share * count >= count - 0.5)
        settings.quantizer = whole + 1;
      else if (share * count >= 0.5)
        settings.raised_share = share;
    }
    settings.time_increment = time.increment;
    settings.time_resolution = time.resolution;
    settings.luminance_masking = masking;
    const std::size_t frame_size = tools::I420FrameSize(width, height);
    // The raw frame, the encoder's reference and work pictures (each made with
    // margins and zero-filled) and the output buffer: at their peak 23 times
    // the frame's bytes at 720x576, 29 times at 352x288 (the margins weigh
    // more), nearly all of it touched once. Counted generously: what is not
    // touched costs nothing.
    tools::ReserveHugePageHeap(frame_size * 32 + (std::size_t{4} << 20));
    const tools::RawFrame raw = tools::ReadRawFrame(
        input, frame_size, "a " + std::to_string(width) + "x" + std::to_string(height) + " I420 frame");
    const auto stream = tools::NormaliseMpeg4Stream(tools::EncodeIntraPicture(settings, raw.bytes()));
    tools::WriteFileAtomically(output, stream);
  } catch (const std::exception& e) {
    std::cerr << "xvid_encraw: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
