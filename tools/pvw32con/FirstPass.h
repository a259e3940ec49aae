#pragma once

#include <cstdint>
#include <vector>

#include "pvw32con/ConvertRequest.h"
#include "pvw32con/PictureFile.h"

namespace tools {

// The first pass's source: the JPEG file's bytes and the size its frame
// header declares (0 x 0 when it declares none before its scan).
struct JpegSource {
  std::vector<uint8_t> bytes;
  PictureSize size;
};

// Reads request.input as a JPEG, whatever its name, refused in plain words
// (std::runtime_error naming the file) when it is no JPEG, declares more than
// kMaxSourceSide either way, or is cut short before its end-of-image marker.
JpegSource ReadJpegSource(const ConvertRequest& request);

// The first pass (a JPEG to a 24-bit BMP) without the image library, for
// the common request: 24-bit colours, no greyscale, any turn and mirrors.
// `jpeg` is the source file's bytes as ReadJpegSource returns them.
//
// libjpeg-turbo decodes it with the accurate integer inverse DCT and
// interpolated chroma, as the image library's JPEG reader does, so a picture
// decoded at its full size has the same pixels; greyscale JPEGs become equal
// red, green and blue. A large picture is decoded smaller (JpegDecodeFactor with
// kOwnReduction).
// The turn and mirrors are applied while the rows are placed, and the BMP
// (Bmp24) is written to request.output.
//
// Returns false, having written nothing, where the image library must do the
// pass: colour reduction, greyscale, or a JPEG whose colours the decoder does
// not turn into RGB (CMYK, YCCK, other component counts). Throws
// std::runtime_error naming the file: "the picture data is damaged: ..."
// when the decoder warns of corrupt data (it would fill the rest with
// grey), "cannot read the picture: ..." when it cannot decode it at all.
bool ConvertJpegToBmp(const std::vector<uint8_t>& jpeg, const ConvertRequest& request);

// Whether the request's edits are all this pass's own (no colour reduction,
// no greyscale): whether ConvertJpegToBmp may take it, the JPEG permitting.
bool EditsWithoutImageLibrary(const ConvertRequest& request);

}  // namespace tools
