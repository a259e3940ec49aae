/*
 * Turns a JPEG file into a planar 4:2:0 frame and writes such a frame out as a one-frame stream.
 * The file is read whole into memory, and a frame found inside those bytes is returned before
 * libjpeg or the scaler is touched. Otherwise the bytes become packed RGB rows, then three planes.
 * Failures on the decoding path surface as exceptions, libjpeg's own by way of a long jump.
 */
#include "jpeg2yuv/JpegFrame.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include "common/CarriedFrame.h"
#include "common/JpegErrors.h"
#include "common/FrameConverter.h"
#include "common/ScalerSlack.h"

namespace tools {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw std::runtime_error(path + ": cannot open");
  // Opened at its end, the file gives its size as the read position; a failed query gives -1.
  const std::streamoff size = file.tellg();
  if (size < 0) throw std::runtime_error(path + ": cannot read");
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error(path + ": cannot read");
  return bytes;
}

// The RGB samples of the JPEG, row by row.
std::vector<uint8_t> DecodeRgb(const std::string& path, const std::vector<uint8_t>& bytes, int& width, int& height) {
  // Zeroed so that destroying it is harmless even if creating it fails.
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  std::vector<uint8_t> rgb;
  // Reached a second time, with a nonzero value, when OnJpegError jumps here. The throw happens on
  // this side of the jump, so no exception crosses libjpeg's C frames.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error(path + ": cannot decode the JPEG: " + errors.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Reading the header fills in default settings, so these choices must come after it and before
  // decompression starts.
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;       // the accurate inverse DCT, not the fast one
  info.do_fancy_upsampling = TRUE;    // interpolated, not repeated, chroma
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(WithScalerSlack<uint8_t>(static_cast<size_t>(width) * height * 3));
  while (info.output_scanline < info.output_height) {
    // Rows are packed without padding: at width 5, scanline 2 starts at byte 30.
    JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rgb;
}

}  // namespace

VideoFrame ReadJpegAsVideo(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  if (std::optional<VideoFrame> carried = CarriedFrame(bytes)) return std::move(*carried);
  VideoFrame frame;
  const std::vector<uint8_t> rgb = DecodeRgb(path, bytes, frame.width, frame.height);
  // Halved sizes round up, so a 5 x 3 picture has 3 x 2 chroma planes.
  const int cw = (frame.width + 1) / 2, ch = (frame.height + 1) / 2;
  const size_t luma = static_cast<size_t>(frame.width) * frame.height, chroma = static_cast<size_t>(cw) * ch;
  // Cut to the frame's own size once the scaler has written.
  frame.y.resize(WithScalerSlack<uint8_t>(luma));
  frame.cb.resize(WithScalerSlack<uint8_t>(chroma));
  frame.cr.resize(WithScalerSlack<uint8_t>(chroma));

  // Full-range RGB in, BT.601 video levels out.
  const FrameConverter sws = SameSizeConverter(frame.width, frame.height, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P,
                                                Levels::RgbToVideo, "colour conversion");
  const uint8_t* src[1] = {rgb.data()};
  const int src_stride[1] = {frame.width * 3};
  uint8_t* dst[3] = {frame.y.data(), frame.cb.data(), frame.cr.data()};
  const int dst_stride[3] = {frame.width, cw, cw};
  // The scaler returns the number of rows it wrote; fewer than the full height counts as failure.
  if (sws_scale(sws.get(), src, src_stride, 0, frame.height, dst, dst_stride) != frame.height)
    throw std::runtime_error("the colour conversion failed");
  frame.y.resize(luma);
  frame.cb.resize(chroma);
  frame.cr.resize(chroma);
  return frame;
}

std::string Y4mStream(const VideoFrame& frame, int rate_num, int rate_den) {
  std::string out = "YUV4MPEG2 W" + std::to_string(frame.width) + " H" + std::to_string(frame.height) + " F" +
                    std::to_string(rate_num) + ":" + std::to_string(rate_den) + " Ip A1:1 C420mpeg2\nFRAME\n";
  // The planes go out whole with no row padding, so their sizes must match the header exactly: 4 x
  // 2 gives 8 + 2 + 2 bytes.
  out.append(frame.y.begin(), frame.y.end());
  out.append(frame.cb.begin(), frame.cb.end());
  out.append(frame.cr.begin(), frame.cr.end());
  return out;
}

}  // namespace tools
