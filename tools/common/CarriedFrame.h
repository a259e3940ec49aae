#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/VideoFrame.h"

namespace tools {

// The converter computes the encoders' frame from its full-precision picture
// and carries it inside the JPEG it writes, so that the frame is rounded once
// instead of passing through the JPEG's loss and two more roundings. The
// frame travels in APP9 segments that every JPEG decoder skips, each at most
// 65,533 bytes of payload:
//
//   "Mirvane frame\0", version 1, layout 1 (4:2:0 as VideoFrame has it),
//   width, height, chunk index, chunk count (16 bits each, big-endian),
//   CRC-32 of the whole frame (Y, Cb, Cr in turn), the MurmurHash3 (128 bits)
//   of every byte of the file outside these segments, then the chunk's part
//   of the frame.
//
// The hash ties the frame to the very JPEG it was written with: a file whose
// picture was changed afterwards no longer carries a valid frame.

// The JPEG's bytes with the frame's segments placed after the start of image
// and its JFIF segment, if one stands there. `jpeg` must begin FF D8 and the
// frame must not be larger than the segments can carry; throws
// std::invalid_argument otherwise.
std::vector<uint8_t> WithCarriedFrame(std::span<const uint8_t> jpeg, const VideoFrame& frame);

// The frame the JPEG carries when every segment is there once, in order, of
// this version and layout, the frame's size is the JPEG's own (its frame
// header before the scan) and both checks hold; nothing otherwise. Any bytes
// may be given.
std::optional<VideoFrame> CarriedFrame(std::span<const uint8_t> jpeg);

}  // namespace tools
