#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tools {

struct IntraPictureSettings {
  int width = 0;
  int height = 0;
  int quantizer = 2;   // fixed quantizer, 1..31
  int time_increment = 1;  // frame duration = time_increment / time_resolution s
  int time_resolution = 25;
  bool luminance_masking = false;
  // The share of the macroblocks coded at quantizer + 1 (QuantizerMix); 0
  // codes the whole picture at `quantizer` exactly as without a mix.
  double raised_share = 0.0;
};

// Encodes one I420 frame (width × height luma samples, then the two chroma
// planes of (width / 2) × (height / 2), rounded up) as a single intra video
// object plane with H.263 quantization at the fixed quantizer, and returns
// xvid's elementary stream: visual object sequence, visual object, video
// object layer and the plane. Throws std::runtime_error when the encoder
// refuses the settings or produces nothing.
std::vector<uint8_t> EncodeIntraPicture(const IntraPictureSettings& settings, std::span<const uint8_t> i420);

// Macroblocks of a picture of this size.
int MacroblockCount(int width, int height);

// Bytes one I420 frame of this size takes.
std::size_t I420FrameSize(int width, int height);

}  // namespace tools
