#include "pvw32con/SecondPass.h"

#include <new>
#include <stdexcept>
#include <string>

#include "common/CarriedFrame.h"
#include "pvw32con/BmpPicture.h"
#include "pvw32con/ConverterLimits.h"
#include "pvw32con/DrawnFrame.h"
#include "pvw32con/JpegWriter.h"
#include "pvw32con/OutputFile.h"
#include "pvw32con/PictureFile.h"
#include "pvw32con/VideoFrameOf.h"

namespace tools {
namespace {

std::string SizeText(PictureSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// The limits of this pass: the work limits' pixel count, and in each
// direction the largest source side. It holds a few copies of the frame of
// 1 to 6 bytes a sample, never the image library's cache.
bool FitsOwnLimits(PictureSize size) {
  return size.width > 0 && size.height > 0 && size.width <= kMaxSourceSide && size.height <= kMaxSourceSide &&
         static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height) <= kMaxWorkPixels;
}

[[noreturn]] void RefuseForLimits(const std::string& file, const char* what, PictureSize size) {
  throw std::runtime_error(file + ": " + what + " is " + SizeText(size) +
                           "; the converter's memory and work-file limits hold at most " +
                           std::to_string(kMaxWorkPixels) + " pixels (" + std::to_string(kMaxWorkSide) + "x" +
                           std::to_string(kMaxWorkSide) + ") and at most " + std::to_string(kMaxSourceSide) +
                           " in each direction");
}

RgbPlanes ReadBmp(const ConvertRequest& r) {
  const std::vector<uint8_t> bytes = ReadPictureFile(r.input, kMaxBmpFileBytes);
  // No JPEG decoding made the first pass's BMP larger than the work limits.
  if (!LooksLikeBmp(bytes)) throw std::runtime_error(r.input + ": not a BMP picture (it is read as BMP only)");
  const auto size = BmpSize(bytes);
  if (!size) throw std::runtime_error(r.input + ": not a BMP picture: its header is cut short");
  if (size->width > kMaxSourceSide || size->height > kMaxSourceSide)
    throw std::runtime_error(r.input + ": The BMP picture is " + SizeText(*size) + "; at most " +
                             std::to_string(kMaxSourceSide) + "x" + std::to_string(kMaxSourceSide) +
                             " can be converted!");
  if (!FitsOwnLimits(*size)) RefuseForLimits(r.input, "the BMP picture", *size);
  return DecodeBmp(bytes, r.input);
}

}  // namespace

bool IsSecondPass(const ConvertRequest& r) {
  return r.format == OutputFormat::Jpeg && r.colours == ColourReduction::None && !r.greyscale &&
         r.rotate_clockwise == 0 && !r.mirror_left_right && !r.mirror_top_bottom;
}

void ConvertSecondPass(const ConvertRequest& r) {
  std::vector<uint8_t> file;
  try {
    // The BMP is read first, so that a refused input is told as such
    // whatever the frame's size.
    RgbPlanes picture = ReadBmp(r);
    // Without a size, the BMP's own; without a drawn area, exactly the
    // frame's size, whatever the picture's proportions.
    const PictureSize out = r.width && r.height ? PictureSize{*r.width, *r.height}
                                                : PictureSize{picture.width, picture.height};
    if (!FitsOwnLimits(out)) RefuseForLimits(r.output, "the output picture", out);
    const DrawnArea area = r.drawn_area.value_or(DrawnArea{0, 0, out.width, out.height});
    // The JPEG holds the picture drawn as 8-bit RGB, the frame it carries
    // the same drawing made at video levels.
    const std::vector<uint8_t> rgb = DrawOnBlack(picture, out.width, out.height, area);
    const VideoFrame frame = VideoFrameOf(DrawVideoOnBlack(picture, out.width, out.height, area));
    picture = RgbPlanes{};
    std::vector<uint8_t> jpeg;
    try {
      jpeg = EncodeJpeg(rgb, out.width, out.height, r.jpeg_quality);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(r.output + ": cannot write the converted picture: " + e.what());
    }
    file = WithCarriedFrame(jpeg, frame);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error(r.input + ": converting the picture takes more memory than the converter could get");
  }
  WriteOutput(r.output, file);
}

}  // namespace tools
