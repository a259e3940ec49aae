#include "pvw32con/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "common/JpegErrors.h"

namespace tools {
namespace {

// The library's part of the encoding. Its errors jump back here, to a frame
// that keeps no state of its own: what lives on goes through the pointers.
bool Compress(jpeg_compress_struct& info, JpegErrors& errors, unsigned char** buffer, unsigned long* size,
              const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);  // baseline: table steps within 8 bits
  for (int c = 0; c < 3; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.dct_method = JDCT_ISLOW;
  // Tables fitted to the picture would make the library keep every
  // coefficient and code it twice, for a file read once; the decoded
  // samples are the same either way.
  info.optimize_coding = FALSE;
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    // The library reads the rows only.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  // The library's output buffer, grown by it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = Compress(info, errors, &buffer, &size, rgb, width, height, quality);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out;
  if (done) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!done) throw std::runtime_error(std::string("cannot encode the JPEG: ") + errors.message);
  return out;
}

}  // namespace tools
