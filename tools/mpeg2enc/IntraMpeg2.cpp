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

// The quantizer steps of MPEG-2's non-linear scale by index, as far as
// libavcodec takes it (index 28).
constexpr int kSteps[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 64, 72, 80, 88};
constexpr int kCoarsestIndex = 28;
// The range of the effective step, with the weighting matrix at its default
// or above: at step 1 the default's smallest AC weight (16) already gives
// levels as large as MPEG-2 codes (2047); a finer matrix would clip them.
constexpr double kFinestStep = 1.0;
constexpr double kCoarsestStep = 88.0;

// MPEG-2's default intra weighting matrix, in raster order.
constexpr uint16_t kDefaultIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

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

std::vector<uint8_t> EncodeMpeg2AtStep(const Mpeg2Still& still, const Y4mFrame& frame, double step, IntraVlc vlc) {
  step = std::clamp(step, kFinestStep, kCoarsestStep);
  // The quantizer index whose step is the largest not above `step`; the
  // weighting matrix, scaled by the rest, makes up the difference, so the
  // output falls smoothly with `step` instead of in the scale's jumps.
  int index = 1;
  while (index < kCoarsestIndex && kSteps[index + 1] <= step) ++index;
  const double scale = step / kSteps[index];
  // The rate-distortion weight of the trellis and of the macroblock
  // decisions follows the effective step, as libavcodec's does for the
  // linear scale (lambda = 59 per unit of step).
  const int lambda = std::max(1, static_cast<int>(std::lround(59.0 * step)));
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
  c->qmin = c->qmax = index;
  c->intra_matrix = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
  if (c->intra_matrix == nullptr) throw std::runtime_error("out of memory");
  c->intra_matrix[0] = kDefaultIntraMatrix[0];  // the DC term is coded apart, by its own precision
  for (int k = 1; k < 64; ++k)
    c->intra_matrix[k] = static_cast<uint16_t>(std::clamp<long>(std::lround(kDefaultIntraMatrix[k] * scale), 1, 255));
  c->bit_rate = std::clamp<int64_t>(still.bit_rate, 400, 15'000'000);
  // The main level's decoder buffer and peak rate, for the sequence header.
  c->rc_buffer_size = static_cast<int>(kLargestStill * 8);
  c->rc_max_rate = 15'000'000;
  // libavcodec re-encodes a picture longer than a part of the buffer (three
  // quarters at the start, less by its default use) with a coarser quantizer,
  // in coarse jumps, which made every fine step give a short, poor picture
  // (on the grass photo 153 KB at 39.2 dB where 221 KB give 43.7 dB). The
  // search below keeps the picture within the budget, and so within the
  // buffer: the buffer starts full and the re-encoding never happens.
  c->rc_initial_buffer_occupancy = c->rc_buffer_size;
  av_opt_set_double(c->priv_data, "rc_max_vbv_use", 1e6, 0);
  // Trellis quantization and the rate-distortion choice of each macroblock's
  // coding; the non-linear quantizer scale reaches a step of 1.
  c->trellis = 2;
  c->mb_decision = FF_MB_DECISION_RD;
  c->me_cmp = c->me_sub_cmp = c->mb_cmp = FF_CMP_SATD;
  av_opt_set_int(c->priv_data, "non_linear_quant", 1, 0);
  av_opt_set_int(c->priv_data, "mpv_flags", 0, 0);
  av_opt_set_int(c->priv_data, "intra_vlc", vlc == IntraVlc::Alternate ? 1 : 0, 0);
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

namespace {

struct Searched {
  std::vector<uint8_t> stream;
  bool short_at_finest = false;  // the finest step fits: the budget cannot be filled
};

// The longest output within the budget over the effective steps, with one
// intra VLC table.
Searched SearchStep(const Mpeg2Still& still, const Y4mFrame& frame, int64_t budget, IntraVlc vlc) {
  const auto fits = [&](const std::vector<uint8_t>& out) { return static_cast<int64_t>(out.size()) <= budget; };
  // fine: a step whose output is too long; coarse: one whose output fits.
  double fine = kFinestStep;
  std::vector<uint8_t> finest = EncodeMpeg2AtStep(still, frame, fine, vlc);
  if (fits(finest)) return {std::move(finest), true};
  double coarse = kCoarsestStep;
  std::vector<uint8_t> best = EncodeMpeg2AtStep(still, frame, coarse, vlc);
  if (!fits(best)) return {std::move(best), false};
  double fine_size = static_cast<double>(finest.size()), coarse_size = static_cast<double>(best.size());
  // The size falls about as a power of the step: each guess interpolates
  // log(size) over log(step), kept a tenth inside the bracket (in log
  // terms) so that a poor guess still narrows it. Ends within 0.5% of the
  // budget, or when the bracket is closed.
  for (int round = 0; round < 14 && coarse / fine > 1.0005; ++round) {
    if (static_cast<double>(best.size()) >= 0.995 * static_cast<double>(budget)) break;
    double t = (std::log(fine_size) - std::log(static_cast<double>(budget))) /
               (std::log(fine_size) - std::log(coarse_size));
    if (!std::isfinite(t)) t = 0.5;
    t = std::clamp(t, 0.1, 0.9);
    const double step = std::exp(std::log(fine) + t * (std::log(coarse) - std::log(fine)));
    std::vector<uint8_t> out = EncodeMpeg2AtStep(still, frame, step, vlc);
    if (fits(out)) {
      coarse = step;
      coarse_size = static_cast<double>(out.size());
      if (out.size() > best.size()) best = std::move(out);
    } else {
      fine = step;
      fine_size = static_cast<double>(out.size());
    }
  }
  return {std::move(best), false};
}

}  // namespace

std::vector<uint8_t> EncodeMpeg2Still(const Mpeg2Still& still, const Y4mFrame& frame) {
  const int64_t budget = std::min(still.budget, kLargestStill);
  // From one bit per luma sample on, the alternative intra VLC table gives
  // the better picture in the same bytes (0.4 to 1.3 dB at 64 and 128 KB on
  // five photos at 720x576); at tight budgets it is worse (0.5 to 1.5 dB at
  // 16 KB: the trellis counts bits by the first table), near 0.6 bits a
  // sample it is even.
  if (budget * 8 < int64_t{frame.width} * frame.height) return SearchStep(still, frame, budget, IntraVlc::First).stream;
  Searched alternate = SearchStep(still, frame, budget, IntraVlc::Alternate);
  if (!alternate.short_at_finest) return std::move(alternate.stream);
  // Even the finest step leaves part of the budget unused with this table.
  // The first table codes the same picture in more bytes and may fill more of
  // the budget; the longer stream is taken, so that the output never shrinks
  // as the budget grows past the table's threshold.
  Searched first = SearchStep(still, frame, budget, IntraVlc::First);
  return first.stream.size() > alternate.stream.size() ? std::move(first.stream) : std::move(alternate.stream);
}

}  // namespace tools
