#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/FirmwareImage.h"
#include "firmware/PictureRecord.h"

namespace mirvane {

// Both extractions return the picture's stream in natural byte order.
// `firmware` is the file as the user chose it; when `byte_swapped`, the
// normalised byte at x is its byte at x XOR 1. A read past the end of the
// firmware is an IoError naming it and the offset. Neither looks at Kind: the
// caller picks the extraction by it.

// The stream's bytes from StreamStart up to StreamEnd with the gaps left out:
// blocks of BlockSize bytes, each followed by a gap of GapSize bytes, the last
// block cut at StreamEnd. A BlockSize of 0 or less (no gap was found inside
// the stream) means the stream is one block.
std::vector<uint8_t> ExtractMpeg2Stream(const PictureRecord& picture, bool byte_swapped,
                                        const FirmwareImage& firmware);

// The 10 header bytes 00 00 01 B0 F5 00 00 01 B5 09, then the chunk's data
// from StreamStart + 8 up to StreamEnd. A ChunkSwapped chunk has its bytes
// exchanged in pairs counted from StreamStart + 8.
std::vector<uint8_t> ExtractMpeg4Stream(const PictureRecord& picture, bool byte_swapped,
                                        const FirmwareImage& firmware);

// The one the picture's kind calls for.
std::vector<uint8_t> ExtractStream(const PictureRecord& picture, bool byte_swapped, const FirmwareImage& firmware);

}  // namespace mirvane
