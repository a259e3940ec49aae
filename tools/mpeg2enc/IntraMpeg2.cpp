#include "mpeg2enc/IntraMpeg2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace tools {
namespace {

// The coarsest quantizer index libavcodec takes with the non-linear scale
// (index 28: a step of 88).
constexpr int kCoarsestIndex = 28;
// Lambda of the finest and of the coarsest quantizer index; below the
// finest the quantizer stays 1 and only the trellis keeps more detail.
constexpr int kFinestLambda = 1;
constexpr int kCoarsestLambda = kCoarsestIndex * FF_QP2LAMBDA + FF_QP2LAMBDA / 2;

struct ContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void Check(int code, const char* what) {
  if (code < 0) throw std::runtime_error(std::string(what) + ": " + AvError(code));
}

// The display aspect ratio that each aspect_ratio_information code stands for.
AVRational DisplayAspect(int code) {
  switch (code) {
    case 1: return {0, 0};  // square samples: the sample aspect ratio is 1:1
    case 3: return {16, 9};
    case 4: return {221, 100};
    default: return {4, 3};
  }
}

}  // namespace

std::vector<uint8_t> EncodeMpeg2AtLambda(const Mpeg2Still& still, const Y4mFrame& frame, int lambda) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  if (codec == nullptr) throw std::runtime_error("libavcodec has no MPEG-2 encoder");
  std::unique_ptr<AVCodecContext, ContextFree> c(avcodec_alloc_context3(codec));
  if (!c) throw std::runtime_error("out of memory");
  c->width = frame.width;
  c->height = frame.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->framerate = {still.rate_num, still.rate_den};
  c->time_base = {still.rate_den, still.rate_num};
  const AVRational dar = DisplayAspect(still.aspect_code);
  c->sample_aspect_ratio =
      dar.num == 0 ? AVRational{1, 1} : av_mul_q(dar, AVRational{frame.height, frame.width});
  c->gop_size = 1;
  c->max_b_frames = 0;
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = lambda;
  c->qmin = 1;
  c->qmax = kCoarsestIndex;
  c->bit_rate = std::clamp<int64_t>(still.bit_rate, 400, 15'000'000);
  // The main level's decoder buffer and peak rate, for the sequence header.
  c->rc_buffer_size = static_cast<int>(kLargestStill * 8);
  c->rc_max_rate = 15'000'000;
  // Trellis quantization and the rate-distortion choice of each macroblock's
  // coding; the intra VLC table and the non-linear quantizer scale (down to
  // a step of 1) are MPEG-2's finer tools for stills.
  c->trellis = 2;
  c->mb_decision = FF_MB_DECISION_RD;
  c->me_cmp = c->me_sub_cmp = c->mb_cmp = FF_CMP_SATD;
  av_opt_set_int(c->priv_data, "intra_vlc", 1, 0);
  av_opt_set_int(c->priv_data, "non_linear_quant", 1, 0);
  av_opt_set_int(c->priv_data, "mpv_flags", 0, 0);
  Check(avcodec_open2(c.get(), codec, nullptr), "cannot open the MPEG-2 encoder");

  std::unique_ptr<AVFrame, FrameFree> f(av_frame_alloc());
  f->format = AV_PIX_FMT_YUV420P;
  f->width = frame.width;
  f->height = frame.height;
  Check(av_frame_get_buffer(f.get(), 0), "cannot make the frame");
  const int cw = (frame.width + 1) / 2, ch = (frame.height + 1) / 2;
  for (int row = 0; row < frame.height; ++row)
    std::copy_n(frame.y.data() + static_cast<size_t>(row) * frame.width, frame.width, f->data[0] + row * f->linesize[0]);
  for (int row = 0; row < ch; ++row) {
    std::copy_n(frame.cb.data() + static_cast<size_t>(row) * cw, cw, f->data[1] + row * f->linesize[1]);
    std::copy_n(frame.cr.data() + static_cast<size_t>(row) * cw, cw, f->data[2] + row * f->linesize[2]);
  }
  f->pts = 0;
  f->pict_type = AV_PICTURE_TYPE_I;
  f->quality = lambda;

  std::vector<uint8_t> out;
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  Check(avcodec_send_frame(c.get(), f.get()), "cannot encode the frame");
  Check(avcodec_send_frame(c.get(), nullptr), "cannot end the stream");
  for (;;) {
    const int got = avcodec_receive_packet(c.get(), packet.get());
    if (got == AVERROR_EOF) break;
    Check(got, "cannot encode the frame");
    out.insert(out.end(), packet->data, packet->data + packet->size);
    av_packet_unref(packet.get());
  }
  if (out.size() < 8 || out[0] != 0 || out[1] != 0 || out[2] != 1 || out[3] != 0xB3)
    throw std::runtime_error("the encoder gave no sequence header");
  // The code asked for, whatever libavcodec rounded the sample aspect to.
  out[7] = static_cast<uint8_t>(still.aspect_code << 4 | (out[7] & 0x0F));
  const uint8_t end_code[] = {0, 0, 1, 0xB7};
  if (!std::equal(std::end(end_code) - 4, std::end(end_code), out.end() - 4)) out.insert(out.end(), end_code, end_code + 4);
  return out;
}

std::vector<uint8_t> EncodeMpeg2Still(const Mpeg2Still& still, const Y4mFrame& frame) {
  const int64_t budget = std::min(still.budget, kLargestStill);
  // lo: a lambda whose output is too long; hi: one whose output fits.
  int lo = kFinestLambda;
  std::vector<uint8_t> finest = EncodeMpeg2AtLambda(still, frame, lo);
  if (static_cast<int64_t>(finest.size()) <= budget) return finest;
  int hi = kCoarsestLambda;
  std::vector<uint8_t> best = EncodeMpeg2AtLambda(still, frame, hi);
  if (static_cast<int64_t>(best.size()) > budget) return best;
  double lo_size = static_cast<double>(finest.size()), hi_size = static_cast<double>(best.size());
  // The size falls about as a power of lambda: each guess interpolates
  // log(size) over log(lambda), kept an eighth inside the bracket so that a
  // poor guess still narrows it. Ends within 0.5% of the budget.
  for (int step = 0; step < 12 && hi - lo > 1; ++step) {
    if (static_cast<double>(best.size()) >= 0.995 * static_cast<double>(budget)) break;
    double t = (std::log(lo_size) - std::log(static_cast<double>(budget))) / (std::log(lo_size) - std::log(hi_size));
    if (!std::isfinite(t)) t = 0.5;  // equal sizes at both ends: halve
    const double guess = std::exp(std::log(lo) + t * (std::log(hi) - std::log(lo)));
    const int margin = std::max(1, (hi - lo) / 8);
    const int lambda = std::clamp(static_cast<int>(std::lround(guess)), lo + margin, std::max(lo + margin, hi - margin));
    if (lambda >= hi) break;
    std::vector<uint8_t> out = EncodeMpeg2AtLambda(still, frame, lambda);
    if (static_cast<int64_t>(out.size()) <= budget) {
      hi = lambda;
      hi_size = static_cast<double>(out.size());
      if (out.size() > best.size()) best = std::move(out);
    } else {
      lo = lambda;
      lo_size = static_cast<double>(out.size());
    }
  }
  return best;
}

}  // namespace tools
