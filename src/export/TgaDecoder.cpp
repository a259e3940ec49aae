#include "export/TgaDecoder.h"

#include "platform/Paths.h"
#include "platform/RemovedAtEnd.h"
#include "platform/StageFailure.h"
#include "platform/WorkDir.h"

namespace mirvane {

const char* DecoderProgram(StreamKind kind) { return kind == StreamKind::Mpeg2 ? "mpeg2decode" : "mpeg4decode"; }

const char* DecoderInputName(StreamKind kind) {
  return kind == StreamKind::Mpeg2 ? work_file::kMpegM2v : work_file::kMpegM4v;
}

bool DecodeToTga(PipelineRunner& runner, Listener& listener, StreamKind kind, const std::string& input,
                 const std::string& output_base) {
  // The base is the user's save name: "./-x" writes the same file as "-x",
  // and the decoder cannot take it for an option.
  const std::vector<Stage> decode = {
      {DecoderProgram(kind), {"-b", AsPathArgument(input), "-f", "-r", "-o2", AsPathArgument(output_base)}}};
  const std::vector<StageResult> results = runner.Run(decode, {}, listener);
  // A decoder that could not start has its line from the runner already.
  if (!results.empty() && results[0].started)
    for (const std::string& line : StageFailureLines(decode, results)) listener.Log(line);
  return !results.empty() && results[0].Succeeded();
}

std::optional<PreviewPicture> DecodePreview(PipelineRunner& runner, Files& files, Listener& listener, StreamKind kind,
                                            const std::vector<uint8_t>& stream_file, const std::string& input,
                                            const std::string& output_base, int picture_number) {
  const std::string tga = output_base + ".tga";
  files.Remove(tga);
  RemovedAtEnd working_files(files, {input, tga});
  files.Write(input, stream_file);
  if (!DecodeToTga(runner, listener, kind, input, output_base)) return std::nullopt;
  return LoadTgaPreview(tga, picture_number);
}

}  // namespace mirvane
