#include "mpeg2decode/Mpeg2FirstPicture.h"

#include <array>
#include <cstddef>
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

// Pictures larger than High Level (1920 x 1152) exist in no player's
// firmware. Refusing them keeps a header of a few bytes from making the
// library allocate gigabytes of frame buffers.
constexpr unsigned kMaxWidth = 1920;
constexpr unsigned kMaxHeight = 1152;

// An MPEG-2 sequence that is not progressive: the only kind whose pictures
// may be coded as separate fields.
bool Interlaced(const mpeg2_sequence_t& sequence) {
  return (sequence.flags & SEQ_FLAG_MPEG2) != 0 && (sequence.flags & SEQ_FLAG_PROGRESSIVE_SEQUENCE) == 0;
}

// The converted frame of one sequence: the sizes of its header and the byte
// stride of the converted rows.
struct Geometry {
  unsigned width = 0;  // whole macroblocks
  unsigned height = 0;
  unsigned picture_width = 0;  // what the sequence header declares
  unsigned picture_height = 0;
  std::size_t stride = 0;
  std::size_t frame_bytes = 0;  // what the converter writes per frame

  bool operator==(const Geometry&) const = default;
};

// Nothing when the sequence's picture cannot be copied out of a converted
// frame: sizes beyond High Level, or rows that do not fit the frame.
std::optional<Geometry> GeometryOf(const mpeg2_sequence_t& sequence, int stride) {
  if (stride <= 0) return std::nullopt;
  // The two calls libmpeg2 makes itself before it allocates converted
  // frames: the size of the converter's state, then the start of a converter
  // (here on a scratch state) that tells the frame size.
  mpeg2_convert_init_t init{};
  if (mpeg2convert_bgr24(MPEG2_CONVERT_SET, nullptr, &sequence, stride, 0, nullptr, &init) != 0) return std::nullopt;
  std::vector<std::max_align_t> state((init.id_size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
  if (mpeg2convert_bgr24(MPEG2_CONVERT_START, state.data(), &sequence, stride, 0, nullptr, &init) != 0)
    return std::nullopt;
  Geometry g{sequence.width, sequence.height, sequence.picture_width, sequence.picture_height,
             static_cast<std::size_t>(stride), init.buf_size[0]};
  const std::size_t row_bytes = static_cast<std::size_t>(g.picture_width) * 3;
  if (g.picture_width == 0 || g.picture_height == 0 || g.picture_width > kMaxWidth ||
      g.picture_height > kMaxHeight || g.picture_width > g.width || g.picture_height > g.height ||
      g.stride < row_bytes || g.frame_bytes < g.stride * (g.picture_height - 1) + row_bytes) {
    return std::nullopt;
  }
  return g;
}

// The frames libmpeg2 converts into. They are ours, handed to the decoder one
// per picture, so a frame it reports is either one of them, holding a picture
// it finished, or nothing we read. (Its own frame records are left unset
// until its first picture; at the end of a stream without one it reports
// such a record as the frame to display.)
class FramePool {
 public:
  struct Frame {
    std::vector<uint8_t> pixels;
    bool held = false;     // given to the decoder and not discarded since
    bool decoded = false;  // the decoder finished a picture in it
  };

  explicit FramePool(const Geometry& g) : geometry_(g) {
    for (Frame& f : frames_) f.pixels.assign(g.frame_bytes, 0);
  }

  const Geometry& geometry() const { return geometry_; }

  // A free frame for the next picture, or nothing when all are held.
  bool GiveTo(mpeg2dec_t* decoder) {
    for (Frame& f : frames_) {
      if (f.held) continue;
      f.held = true;
      f.decoded = false;
      uint8_t* planes[3] = {f.pixels.data(), nullptr, nullptr};
      mpeg2_set_buf(decoder, planes, &f);
      return true;
    }
    return false;
  }

  // The frame behind a record the decoder reported, if it is one of ours.
  Frame* Find(const mpeg2_fbuf_t* record) {
    if (record == nullptr) return nullptr;
    for (Frame& f : frames_) {
      if (record->id == &f && record->buf[0] == f.pixels.data()) return &f;
    }
    return nullptr;
  }

 private:
  Geometry geometry_;
  std::array<Frame, 3> frames_;
};

DecodedPicture CopyPicture(const Geometry& g, const std::vector<uint8_t>& frame) {
  DecodedPicture picture;
  picture.width = static_cast<int>(g.picture_width);
  picture.height = static_cast<int>(g.picture_height);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  picture.bgr.resize(row_bytes * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(picture.bgr.data() + static_cast<std::size_t>(y) * row_bytes,
                frame.data() + static_cast<std::size_t>(y) * g.stride, row_bytes);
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
  // The frames of the first sequence. Decoding ends with that sequence: after
  // an end (or a sequence header of other sizes, which libmpeg2 reports as an
  // invalid end) it would start afresh, and its restart with converted,
  // caller-given frames is not something to rely on.
  std::unique_ptr<FramePool> pool;
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(decoder.get());
    switch (state) {
      case STATE_BUFFER:
        if (end_fed) return std::nullopt;
        mpeg2_buffer(decoder.get(), kSequenceEnd, kSequenceEnd + sizeof kSequenceEnd);
        end_fed = true;
        break;
      case STATE_SEQUENCE: {
        if (pool || info->sequence == nullptr) return std::nullopt;
        if (mpeg2_convert(decoder.get(), mpeg2convert_bgr24, nullptr) != 0) return std::nullopt;
        const auto geometry = GeometryOf(*info->sequence, mpeg2_stride(decoder.get(), 0));
        if (!geometry) return std::nullopt;
        mpeg2_custom_fbuf(decoder.get(), 1);
        pool = std::make_unique<FramePool>(*geometry);
        // Two frames now, as libmpeg2 wants: every frame record it keeps for
        // references then points at one of ours.
        if (!pool->GiveTo(decoder.get()) || !pool->GiveTo(decoder.get())) return std::nullopt;
        break;
      }
      case STATE_PICTURE:
        // A picture of one field fills every other row of a frame of twice
        // its height, which only an interlaced MPEG-2 sequence has (its
        // height is rounded to whole field macroblocks). libmpeg2 decodes
        // one in any sequence and then writes past the frame: refused.
        if (info->current_picture == nullptr || info->sequence == nullptr ||
            (info->current_picture->nb_fields == 1 && !Interlaced(*info->sequence)))
          return std::nullopt;
        // libmpeg2 wants a frame of its own for every picture.
        if (!pool || !pool->GiveTo(decoder.get())) return std::nullopt;
        break;
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END: {
        if (!pool) return std::nullopt;
        // A slice state ends the picture decoded into the current frame.
        if (state == STATE_SLICE) {
          if (FramePool::Frame* current = pool->Find(info->current_fbuf)) current->decoded = current->held;
        }
        const FramePool::Frame* shown = pool->Find(info->display_fbuf);
        // Only a frame decoded under this sequence, at its sizes.
        if (shown != nullptr && shown->decoded && info->sequence != nullptr) {
          const auto now = GeometryOf(*info->sequence, static_cast<int>(pool->geometry().stride));
          if (now && *now == pool->geometry()) return CopyPicture(pool->geometry(), shown->pixels);
        }
        if (state != STATE_SLICE) return std::nullopt;
        if (FramePool::Frame* discarded = pool->Find(info->discard_fbuf)) {
          discarded->held = false;
          discarded->decoded = false;
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace tools
