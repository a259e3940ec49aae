#include "pvw32con/FirstPass.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/JpegErrors.h"
#include "pvw32con/BmpWriter.h"
#include "pvw32con/ConverterLimits.h"
#include "pvw32con/JpegEnd.h"
#include "pvw32con/Orientation.h"
#include "pvw32con/OutputFile.h"

namespace tools {
namespace {

// libjpeg reports through these: an error ends the decoding at once, and so
// does the first warning. The decoder warns where the data is not as a JPEG
// should be (a bad code, a marker where data should be, a file that ends
// early, bytes that do not belong, an unknown JFIF version) and goes on with
// grey or guesses; the image library's reader took every such warning for a
// damaged picture, and so does this pass.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->damaged = true;
  OnJpegError(info);
}

// Colour spaces the decoder turns into RGB itself.
bool DecodesToRgb(const jpeg_decompress_struct& info) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      return info.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB:
      return info.num_components == 3;
    default:
      return false;
  }
}

// Copies the decoded rows (blue-green-red, `row_bytes` apart) into the BMP
// with the orientation's transposition, in tiles, so that neither side is
// walked across its rows pixel by pixel. Along an output row the source
// pixel moves by one source row, up or down.
void PlaceTransposed(const std::vector<uint8_t>& decoded, std::size_t row_bytes, PictureSize source, Orientation o,
                     Bmp24& bmp) {
  constexpr int kTile = 64;
  const std::ptrdiff_t step = (o.reversed_rows ? -1 : 1) * static_cast<std::ptrdiff_t>(row_bytes);
  for (int y0 = 0; y0 < bmp.height(); y0 += kTile) {
    for (int x0 = 0; x0 < bmp.width(); x0 += kTile) {
      const int y1 = std::min(y0 + kTile, bmp.height()), x1 = std::min(x0 + kTile, bmp.width());
      for (int y = y0; y < y1; ++y) {
        uint8_t* to = bmp.Row(y) + static_cast<std::size_t>(x0) * 3;
        const SourcePixel s = SourceOf(x0, y, source, o);
        const uint8_t* from =
            decoded.data() + static_cast<std::size_t>(s.y) * row_bytes + static_cast<std::size_t>(s.x) * 3;
        for (int x = x0; x < x1; ++x, to += 3, from += step) {
          to[0] = from[0];
          to[1] = from[1];
          to[2] = from[2];
        }
      }
    }
  }
}

void ReverseRow(uint8_t* row, int width) {
  for (int l = 0, r = width - 1; l < r; ++l, --r) std::swap_ranges(row + l * 3, row + l * 3 + 3, row + r * 3);
}

enum class Decoding { Done, NeedsImageLibrary, Failed };

// Decodes `jpeg` into `bmp` in the orientation `o` (through `decoded` where
// it is transposed). The objects it fills belong to the caller, so that a
// jump out of the decoder leaves none of them half-built behind it.
Decoding Decode(const std::vector<uint8_t>& jpeg, const ConvertRequest& request, Orientation o, JpegErrors& errors,
                std::optional<Bmp24>& bmp, std::vector<uint8_t>& decoded, PictureSize& source) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.emit_message = OnMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return Decoding::Failed;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (!DecodesToRgb(info)) {
    jpeg_destroy_decompress(&info);
    return Decoding::NeedsImageLibrary;
  }
  const PictureSize stored{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  info.out_color_space = JCS_EXT_BGR;  // the BMP's order; greyscale becomes equal components
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned int>(JpegDecodeFactor(stored, request, kOwnReduction));
  jpeg_start_decompress(&info);
  source = {static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
  const PictureSize out = OrientedSize(source, o);
  bmp.emplace(out.width, out.height);
  const std::size_t row_bytes = static_cast<std::size_t>(source.width) * 3;
  if (!o.transposed) {
    // Each row straight into its place in the BMP.
    while (info.output_scanline < info.output_height) {
      const int y = static_cast<int>(info.output_scanline);
      JSAMPROW row = bmp->Row(o.reversed_rows ? source.height - 1 - y : y);
      jpeg_read_scanlines(&info, &row, 1);
      if (o.reversed_columns) ReverseRow(row, source.width);
    }
  } else {
    decoded.resize(row_bytes * static_cast<std::size_t>(source.height));
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = decoded.data() + info.output_scanline * row_bytes;
      jpeg_read_scanlines(&info, &row, 1);
    }
  }
  // Reads on to the end-of-image marker: data that does not belong there is
  // corrupt as well.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return Decoding::Done;
}

}  // namespace

JpegSource ReadJpegSource(const ConvertRequest& r) {
  JpegSource source;
  source.bytes = ReadPictureFile(r.input, kMaxJpegFileBytes);
  if (!LooksLikeJpeg(source.bytes)) throw std::runtime_error(r.input + ": not a JPEG picture (it is read as JPEG only)");
  const auto size = JpegFrameSize(source.bytes);
  if (size && (size->width > kMaxSourceSide || size->height > kMaxSourceSide)) {
    throw std::runtime_error(r.input + ": The JPEG picture is " + std::to_string(size->width) + "x" +
                             std::to_string(size->height) + "; at most " + std::to_string(kMaxSourceSide) + "x" +
                             std::to_string(kMaxSourceSide) + " can be converted!");
  }
  if (!JpegEndsWhole(source.bytes))
    throw std::runtime_error(r.input + ": the JPEG data ends before its end-of-image marker (the file is cut short)");
  if (size) source.size = *size;
  return source;
}

bool EditsWithoutImageLibrary(const ConvertRequest& request) {
  return !request.greyscale && request.colours != ColourReduction::Colours256 &&
         request.colours != ColourReduction::Colours16;
}

bool ConvertJpegToBmp(const std::vector<uint8_t>& jpeg, const ConvertRequest& request) {
  if (!EditsWithoutImageLibrary(request)) return false;
  const Orientation orientation =
      OrientationOf(request.rotate_clockwise, request.mirror_left_right, request.mirror_top_bottom);
  JpegErrors errors{};
  std::optional<Bmp24> bmp;
  std::vector<uint8_t> decoded;
  PictureSize source;
  switch (Decode(jpeg, request, orientation, errors, bmp, decoded, source)) {
    case Decoding::NeedsImageLibrary:
      return false;
    case Decoding::Failed:
      if (errors.damaged) throw std::runtime_error(request.input + ": the picture data is damaged: " + errors.message);
      throw std::runtime_error(request.input + ": cannot read the picture: " + errors.message);
    case Decoding::Done:
      break;
  }
  if (orientation.transposed) {
    PlaceTransposed(decoded, static_cast<std::size_t>(source.width) * 3, source, orientation, *bmp);
    std::vector<uint8_t>().swap(decoded);
  }
  WriteOutput(request.output, bmp->File());
  return true;
}

}  // namespace tools
