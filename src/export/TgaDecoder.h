#pragma once

#include <string>

#include <cstdint>
#include <optional>
#include <vector>

#include "export/TgaPreview.h"
#include "firmware/PictureRecord.h"
#include "platform/Files.h"
#include "platform/PipelineRunner.h"

namespace mirvane {

// The decoder of a stream kind: "mpeg2decode" or "mpeg4decode".
const char* DecoderProgram(StreamKind kind);

// The work file a picture's stream is extracted to for decoding: "$mpeg.m2v"
// or "$mpeg.m4v".
const char* DecoderInputName(StreamKind kind);

// Runs `DECODER -b INPUT -f -r -o2 BASE`, the decoder of `kind`, and waits for
// it. The decoder writes the first picture of the stream file INPUT to
// BASE + ".tga"; whether it did is for the caller to find out from that file.
// A decoder that ran and failed leaves its failure lines (StageFailureLines)
// in the log; false whenever it did not succeed.
bool DecodeToTga(PipelineRunner& runner, Listener& listener, StreamKind kind, const std::string& input,
                 const std::string& output_base);

// The picture of `stream_file` (a stream file as the decoder of `kind` reads
// it), decoded through the work files `input` and `output_base` + ".tga",
// which are gone afterwards however it ends; a picture left there before
// never passes for this one's. Nothing when the decoder did not succeed or
// its picture cannot be read (LoadTgaPreview); `picture_number` names it in
// the caption.
std::optional<PreviewPicture> DecodePreview(PipelineRunner& runner, Files& files, Listener& listener, StreamKind kind,
                                            const std::vector<uint8_t>& stream_file, const std::string& input,
                                            const std::string& output_base, int picture_number);

}  // namespace mirvane
