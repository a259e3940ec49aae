#include "export/TgaDecoder.h"

#include "platform/WorkDir.h"

namespace mirvane {

const char* DecoderProgram(StreamKind kind) { return kind == StreamKind::Mpeg2 ? "mpeg2decode" : "mpeg4decode"; }

const char* DecoderInputName(StreamKind kind) {
  return kind == StreamKind::Mpeg2 ? work_file::kMpegM2v : work_file::kMpegM4v;
}

void DecodeToTga(PipelineRunner& runner, Listener& listener, StreamKind kind, const std::string& input,
                 const std::string& output_base) {
  runner.Run({{DecoderProgram(kind), {"-b", input, "-f", "-r", "-o2", output_base}}}, {}, listener);
}

}  // namespace mirvane
