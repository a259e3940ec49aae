#include "mpeg2decode/Mpeg2FirstPicture.h"

#include <cinttypes>
#include <cstring>
#include <memory>

extern "C" {
#include <mpeg2.h>
#include <mpeg2convert.h>
}

namespace tools {
namespace {

struct DecoderCloser {
  void operator()(mpeg2dec_t* decoder) const { mpeg2_close(decoder); }
};

// Ends the stream after the given data: libmpeg2 hands out the last picture
// only when it meets the next start code.
uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};

DecodedPicture CopyPicture(const mpeg2_sequence_t& sequence, const mpeg2_fbuf_t& frame) {
  DecodedPicture picture;
  picture.width = static_cast<int>(sequence.picture_width);
  picture.height = static_cast<int>(sequence.picture_height);
  // The converted frame covers whole macroblocks: rows of sequence.width pixels.
  const std::size_t stride = static_cast<std::size_t>(sequence.width) * 3;
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  picture.bgr.resize(row_bytes * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(picture.bgr.data() + static_cast<std::size_t>(y) * row_bytes,
                frame.buf[0] + static_cast<std::size_t>(y) * stride, row_bytes);
  }
  return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodeFirstPicture(const std::vector<uint8_t>& stream) {
  std::unique_ptr<mpeg2dec_t, DecoderCloser> decoder(mpeg2_init());
  if (!decoder) return std::nullopt;
  const mpeg2_info_t* info = mpeg2_info(decoder.get());
  // libmpeg2 reads the buffer without writing it, despite the pointer type.
  auto* data = const_cast<uint8_t*>(stream.data());
  mpeg2_buffer(decoder.get(), data, data + stream.size());
  bool end_fed = false;
  for (;;) {
    switch (mpeg2_parse(decoder.get())) {
      case STATE_BUFFER:
        if (end_fed) return std::nullopt;
        mpeg2_buffer(decoder.get(), kSequenceEnd, kSequenceEnd + sizeof kSequenceEnd);
        end_fed = true;
        break;
      case STATE_SEQUENCE:
        if (mpeg2_convert(decoder.get(), mpeg2convert_bgr24, nullptr) != 0) return std::nullopt;
        break;
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END:
        if (info->display_fbuf != nullptr && info->sequence != nullptr) {
          return CopyPicture(*info->sequence, *info->display_fbuf);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace tools
