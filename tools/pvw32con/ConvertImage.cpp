#include "pvw32con/ConvertImage.h"

#include <Magick++.h>

#include <cstdio>
#include <stdexcept>

#include "pvw32con/JpegEnd.h"

namespace tools {
namespace {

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

void Edit(Magick::Image& image, const ConvertRequest& r) {
  ReduceColours(image, r.colours);
  if (r.greyscale) image.type(Magick::GrayscaleType);
  if (r.rotate_clockwise != 0) image.rotate(r.rotate_clockwise);  // positive angles turn clockwise
  if (r.mirror_left_right) image.flop();
  if (r.mirror_top_bottom) image.flip();
  if (r.width && r.height) {
    Magick::Geometry size(static_cast<size_t>(*r.width), static_cast<size_t>(*r.height));
    size.aspect(true);  // exactly this size, whatever the picture's proportions
    image.resize(size);
  }
}

void Write(Magick::Image& image, const ConvertRequest& r) {
  if (r.format == OutputFormat::Jpeg) {
    // The MPEG pipe reads three-component JPEGs; a greyscale picture is
    // written as colour with equal components.
    image.type(Magick::TrueColorType);
    image.interlaceType(Magick::NoInterlace);  // baseline, not progressive
    image.quality(static_cast<size_t>(r.jpeg_quality));
    image.write("JPEG:" + r.output);
  } else {
    image.write("BMP3:" + r.output);
  }
}

}  // namespace

void ConvertImage(const ConvertRequest& request) {
  if (!JpegEndsWhole(ReadForCheck(request.input)))
    throw std::runtime_error(request.input + ": the JPEG data ends before its end-of-image marker (the file is cut short)");
  Magick::Image image;
  image.quiet(false);  // warnings are thrown, so that a damaged picture can be told from an odd one
  try {
    image.read(request.input);
  } catch (const Magick::WarningCorruptImage& e) {
    // The decoder filled what it could not read with grey: a damaged
    // picture, never to be written into a firmware as if it were whole.
    throw std::runtime_error(request.input + ": the picture data is damaged: " + e.what());
  } catch (const Magick::Warning&) {
    // Odd but readable (an unknown profile, say): the picture is whole.
  } catch (const Magick::Exception& e) {
    throw std::runtime_error(request.input + ": cannot read the picture: " + e.what());
  }
  image.quiet(true);  // what remains to do are the edits and the write
  try {
    Edit(image, request);
    Write(image, request);
  } catch (const Magick::Exception& e) {
    std::remove(request.output.c_str());
    throw std::runtime_error(request.output + ": cannot write the converted picture: " + e.what());
  }
}

}  // namespace tools
