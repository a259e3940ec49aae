#include "pvw32con/ConvertImage.h"

#include <Magick++.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "pvw32con/ConverterLimits.h"
#include "pvw32con/FirstPass.h"
#include "pvw32con/OutputFile.h"
#include "pvw32con/PictureFile.h"
#include "pvw32con/ScalePlane.h"

namespace tools {
namespace {

std::string SizeText(PictureSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

void ReduceColours(Magick::Image& image, ColourReduction colours) {
  switch (colours) {
    case ColourReduction::None:
      break;
    case ColourReduction::TrueColour:
      image.type(Magick::TrueColorType);
      break;
    case ColourReduction::Colours256:
    case ColourReduction::Colours16:
      image.quantizeColors(colours == ColourReduction::Colours256 ? 256 : 16);
      image.quantize();
      break;
  }
}

// The picture drawn into `area` of a black width x height frame. Only the
// part of the picture that lands on the frame is scaled, so a Fill area far
// larger than the frame costs no more than the frame. The scaling is
// libswscale's Lanczos on the 8-bit samples, each component on its own: the
// image library's Lanczos took half of this pass for the same sharpness.
void DrawOnFrame(Magick::Image& image, int width, int height, const DrawnArea& area) {
  const int left = std::max(area.x, 0), top = std::max(area.y, 0);
  const int right = std::min(area.x + area.width, width), bottom = std::min(area.y + area.height, height);
  const auto frame_w = static_cast<std::size_t>(width), frame_h = static_cast<std::size_t>(height);
  std::vector<uint8_t> frame(frame_w * frame_h * 3, 0);  // black where the picture does not land
  if (right > left && bottom > top) {
    // The visible part in the picture's own pixels.
    const double sx = static_cast<double>(image.columns()) / area.width;
    const double sy = static_cast<double>(image.rows()) / area.height;
    const auto crop_x = std::lround((left - area.x) * sx), crop_y = std::lround((top - area.y) * sy);
    const auto crop_w = std::clamp(std::lround((right - left) * sx), 1L, static_cast<long>(image.columns()) - crop_x);
    const auto crop_h = std::clamp(std::lround((bottom - top) * sy), 1L, static_cast<long>(image.rows()) - crop_y);
    const int drawn_w = right - left, drawn_h = bottom - top;
    const auto cw = static_cast<std::size_t>(crop_w), ch = static_cast<std::size_t>(crop_h);
    std::vector<uint8_t> component(cw * ch);
    std::vector<uint8_t> scaled(static_cast<std::size_t>(drawn_w) * static_cast<std::size_t>(drawn_h));
    PlaneScaler scaler(static_cast<int>(crop_w), static_cast<int>(crop_h), drawn_w, drawn_h);
    const char* const names[3] = {"R", "G", "B"};
    for (std::size_t c = 0; c < 3; ++c) {
      image.write(crop_x, crop_y, cw, ch, names[c], Magick::CharPixel, component.data());
      scaler.Scale({component.data(), static_cast<int>(crop_w), static_cast<int>(crop_h), static_cast<int>(crop_w)},
                   scaled.data(), drawn_w);
      for (int y = 0; y < drawn_h; ++y) {
        const uint8_t* from = scaled.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn_w);
        uint8_t* to = frame.data() + ((static_cast<std::size_t>(top + y) * frame_w + static_cast<std::size_t>(left)) * 3 + c);
        for (int x = 0; x < drawn_w; ++x) to[static_cast<std::size_t>(x) * 3] = from[x];
      }
    }
  }
  image.read(frame_w, frame_h, "RGB", Magick::CharPixel, frame.data());
}

void Edit(Magick::Image& image, const ConvertRequest& r) {
  ReduceColours(image, r.colours);
  if (r.greyscale) image.type(Magick::GrayscaleType);
  if (r.rotate_clockwise != 0) image.rotate(r.rotate_clockwise);  // positive angles turn clockwise
  if (r.mirror_left_right) image.flop();
  if (r.mirror_top_bottom) image.flip();
  // Without a drawn area, exactly the frame's size, whatever the picture's
  // proportions.
  if (r.width && r.height) DrawOnFrame(image, *r.width, *r.height, r.drawn_area.value_or(DrawnArea{0, 0, *r.width, *r.height}));
}

Magick::Blob Encode(Magick::Image& image, const ConvertRequest& r) {
  if (r.format == OutputFormat::Jpeg) {
    // The MPEG pipe reads three-component JPEGs; a greyscale picture is
    // written as colour with equal components.
    image.type(Magick::TrueColorType);
    image.interlaceType(Magick::NoInterlace);  // baseline, not progressive
    image.quality(static_cast<size_t>(r.jpeg_quality));
    // Full-resolution chroma: the video conversion that reads this file
    // halves it once, with its own siting; halving it here as well would
    // blur colour edges twice.
    image.defineValue("jpeg", "sampling-factor", "1x1,1x1,1x1");
    image.defineValue("jpeg", "dct-method", "islow");
    // The standard Huffman tables: the library would otherwise keep every
    // coefficient of the picture and code it twice to fit tables to it, which
    // takes about a fifth of this pass for a file only our own decoder reads
    // at once. The coefficients, and so every decoded sample, stay the same.
    image.defineValue("jpeg", "optimize-coding", "false");
    image.magick("JPEG");
  } else {
    image.magick("BMP3");
  }
  Magick::Blob encoded;
  image.write(&encoded);
  return encoded;
}

// The input's bytes, checked for its pass's format, and the size it declares.
struct Input {
  std::vector<uint8_t> bytes;
  PictureSize size;
  bool jpeg = false;  // else a BMP: the only decoder it is given to
};

[[noreturn]] void RefuseBmpSize(const ConvertRequest& r, PictureSize size) {
  throw std::runtime_error(r.input + ": The BMP picture is " + SizeText(size) + "; at most " +
                           std::to_string(kMaxSourceSide) + "x" + std::to_string(kMaxSourceSide) +
                           " can be converted!");
}

[[noreturn]] void RefuseForLimits(const std::string& file, const char* what, PictureSize size) {
  throw std::runtime_error(file + ": " + what + " is " + SizeText(size) + "; " + WorkLimitsText());
}

// The image library ran out of the memory or work files it may use (a
// system policy may allow less than ConverterLimits asks for).
[[noreturn]] void OutOfResources(const std::string& file, PictureSize size) {
  throw std::runtime_error(file + ": converting the picture (" + SizeText(size) +
                           ") takes more memory and work-file space than " + OwnLimitsText());
}

PictureSize SizeOf(const Magick::Image& image) {
  return {static_cast<int>(image.columns()), static_cast<int>(image.rows())};
}

Input ReadInput(const ConvertRequest& r) {
  Input in;
  // The first pass reads the user's JPEG, the second the first pass's BMP.
  if (r.format == OutputFormat::Bmp) {
    in.jpeg = true;
    JpegSource source = ReadJpegSource(r);
    in.bytes = std::move(source.bytes);
    in.size = source.size;
  } else {
    in.bytes = ReadPictureFile(r.input, kMaxBmpFileBytes);
    // No JPEG decoding made the first pass's BMP larger than the work limits.
    if (!LooksLikeBmp(in.bytes)) throw std::runtime_error(r.input + ": not a BMP picture (it is read as BMP only)");
    const auto size = BmpSize(in.bytes);
    if (!size) throw std::runtime_error(r.input + ": not a BMP picture: its header is cut short");
    if (size->width > kMaxSourceSide || size->height > kMaxSourceSide) RefuseBmpSize(r, *size);
    if (!FitsWorkLimits(*size)) RefuseForLimits(r.input, "the BMP picture", *size);
    in.size = *size;
  }
  return in;
}

Magick::Image Decode(Input& in, const ConvertRequest& r) {
  Magick::Image image;
  image.quiet(false);  // warnings are thrown, so that a damaged picture can be told from an odd one
  const int factor = in.jpeg ? JpegDecodeFactor(in.size, r, kImageLibraryReduction) : 1;
  if (factor > 1) {
    // The decoder picks the largest reduction that leaves at least this
    // size: exactly 1/factor.
    image.defineValue("jpeg", "size", SizeText({in.size.width / factor, in.size.height / factor}));
  }
  image.magick(in.jpeg ? "JPEG" : "BMP");
  Magick::Blob blob(in.bytes.data(), in.bytes.size());
  std::vector<uint8_t>().swap(in.bytes);
  try {
    image.read(blob);
  } catch (const Magick::WarningCorruptImage& e) {
    // The decoder filled what it could not read with grey: a damaged
    // picture, never to be written into a firmware as if it were whole.
    throw std::runtime_error(r.input + ": the picture data is damaged: " + e.what());
  } catch (const Magick::Warning&) {
    // Odd but readable (an unknown profile, say): the picture is whole.
  } catch (const Magick::ErrorResourceLimit&) {
    OutOfResources(r.input, in.size);
  } catch (const Magick::ErrorCache&) {
    OutOfResources(r.input, in.size);
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(r.input + ": cannot read the picture: " + e.what());
  }
  return image;
}

}  // namespace

void ConvertWithImageLibrary(const ConvertRequest& request) {
  Input in = ReadInput(request);
  if (request.width && request.height) {
    const PictureSize out{*request.width, *request.height};
    if (!FitsWorkLimits(out)) RefuseForLimits(request.output, "the output picture", out);
  }
  Magick::Image image = Decode(in, request);
  image.quiet(true);  // what remains to do are the edits and the encoding
  Magick::Blob encoded;
  try {
    Edit(image, request);
    encoded = Encode(image, request);
  } catch (const Magick::ErrorResourceLimit&) {
    OutOfResources(request.input, SizeOf(image));
  } catch (const Magick::ErrorCache&) {
    OutOfResources(request.input, SizeOf(image));
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(request.output + ": cannot write the converted picture: " + e.what());
  }
  WriteOutput(request.output, {static_cast<const uint8_t*>(encoded.data()), encoded.length()});
}

}  // namespace tools
