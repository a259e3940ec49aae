#pragma once

#include <cstdint>
#include <string>

#include "convert/ConversionCommands.h"
#include "convert/NewStream.h"
#include "firmware/PictureRecord.h"
#include "platform/Files.h"
#include "platform/PipelineRunner.h"

namespace mirvane {

// What a JPEG conversion works from: the JPEG, the picture whose kind, size
// and frame rate the stream must have, the room it must fit and the user's
// colour and orientation choices. The work files go to work_dir.
struct ConversionRequest {
  std::string source;
  std::string work_dir;
  PictureRecord picture;
  int32_t room = 0;
  ConversionChoices choices;
};

struct ConversionResult {
  enum class Outcome {
    Converted,  // `stream` fits the room and passed the stream check
    NoOutput,   // a converter pass failed, or an attempt left no output file;
                // the work files stay for a look
    NoFit,      // no attempt both worked and fitted; the failure line is logged
    NoRoom,     // the room is 0 bytes or less: nothing was run or logged
  };
  Outcome outcome = Outcome::NoOutput;
  NewStream stream;  // for MPEG-4 without the encoder's 10 header bytes
};

// Converts the JPEG into a single-picture stream of the picture's kind, size
// and frame rate whose length fits the room: the converter prepares a JPEG of
// exactly the picture's size with the chosen colours and orientation, then the
// encoders run at the settings FitSearch chooses. The stream is the encoder's
// output in the work directory.
//
// Every program's exit status counts: a converter pass that fails ends the
// conversion (NoOutput) before any encoding, and an attempt in which a
// program failed, or whose output is not a complete stream of the picture's
// kind, size and frame rate (ValidateStream, MatchesPicture), is a failed
// attempt, which the search treats as too long. Each failure leaves log lines
// that name the program and end with its last lines of standard error.
ConversionResult ConvertJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener);

}  // namespace mirvane
