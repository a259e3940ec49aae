#pragma once

#include <string>

#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"

namespace mirvane {

// The firmware file as the user chose it (FirmwarePath), read into memory
// unchanged: extraction reads it, never the normalised working copy.
FirmwareImage ReadChosenFirmware(const FirmwareState& state);

// Both extractions write the selected picture's stream in natural byte order
// to `output` (replacing an existing file). `firmware` is the chosen file;
// when ByteSwapped, the normalised byte at x is its byte at x XOR 1. A read
// past the end of the firmware is an IoError naming it and the offset, raised
// before the output is touched. Neither looks at Kind: the caller picks the
// extraction by it.

// The stream's bytes from StreamStart up to StreamEnd with the gaps left out:
// blocks of BlockSize bytes, each followed by a gap of GapSize bytes, the last
// block cut at StreamEnd. A BlockSize of 0 or less (no gap was found inside
// the stream) means the stream is one block.
void ExtractMpeg2Stream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output);

// The 10 header bytes 00 00 01 B0 F5 00 00 01 B5 09, then the chunk's data
// from StreamStart + 8 up to StreamEnd. A ChunkSwapped chunk has its bytes
// exchanged in pairs counted from StreamStart + 8.
void ExtractMpeg4Stream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output);

// The extraction of the selected picture's kind.
void ExtractSelectedStream(const FirmwareState& state, const FirmwareImage& firmware, const std::string& output);

}  // namespace mirvane
