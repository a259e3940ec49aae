#pragma once

#include <cstdint>
#include <span>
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
  // MPEG-2: the aspect ratio code the new stream's sequence header carries,
  // the original picture's (OriginalAspectCode) so that the player shows the
  // new picture in the same shape.
  int aspect_code = 2;
};

// The aspect ratio code (1 to 4) in the sequence header of the MPEG-2
// picture at picture.StreamStart in the analysed firmware bytes; 2 (4:3)
// when there is no valid one.
int OriginalAspectCode(std::span<const uint8_t> firmware, const PictureRecord& picture);

struct ConversionResult {
  enum class Outcome {
    Converted,  // `stream` fits the room and passed the stream check
    NoOutput,   // a converter pass failed, or an attempt left no output file;
                // the work files stay for a look
    NoFit,      // no attempt both worked and fitted; the failure line is logged
    NoRoom,     // the room is 0 bytes or less: nothing was run or logged
    Stopped,    // an attempt failed for a reason that is not the picture's
                // size (a full work folder, a program that could not start,
                // a signal, the time limit); `reason` says which
  };
  Outcome outcome = Outcome::NoOutput;
  NewStream stream;    // for MPEG-4 without the encoder's 10 header bytes
  std::string reason;  // Stopped: one plain sentence for the user
};

// Converts the JPEG into a single-picture stream of the picture's kind, size
// and frame rate whose length fits the room: the converter prepares a JPEG of
// exactly the picture's size with the chosen colours and orientation (after
// the turn that sets a photo with an EXIF orientation upright), then the
// encoders run at the settings FitSearch chooses. The stream is the encoder's
// output in the work directory.
//
// Every program's exit status counts: a converter pass that fails ends the
// conversion (NoOutput) before any encoding, and an attempt in which a
// program failed, or whose output is not a complete stream of the picture's
// kind, size and frame rate (ValidateStream, MatchesPicture), is a failed
// attempt, which the search treats as too long, unless its cause is not the
// picture: a program that could not start, was ended by a signal or ran past
// the time limit, or a work folder that cannot take a fitting output ends
// the conversion at once (Stopped). Each failure leaves log lines that name
// the program and end with its last lines of standard error.
ConversionResult ConvertJpeg(const ConversionRequest& request, PipelineRunner& runner, Files& files,
                             Listener& listener);

}  // namespace mirvane
