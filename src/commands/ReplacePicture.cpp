#include "commands/ReplacePicture.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/CheckCustomStream.h"
#include "convert/JpegConversion.h"
#include "convert/StreamValidation.h"
#include "convert/ZeroStuffing.h"
#include "platform/Cancellation.h"
#include "platform/IoError.h"
#include "platform/Paths.h"
#include "platform/WorkDir.h"
#include "commands/FollowReplacedPicture.h"
#include "commands/OutputFile.h"
#include "commands/ResultPreview.h"
#include "commands/SourceFile.h"
#include "replace/ApplyReplacement.h"
#include "replace/Overrun.h"
#include "replace/Room.h"

namespace mirvane {
namespace {

// "The original firmware is kept as X" as the end of a sentence.
std::string Lowercased(std::string line) {
  if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') line[0] = static_cast<char>(line[0] - 'A' + 'a');
  return line;
}

// The stream's bytes, which must still be those that were measured and
// checked: nothing but a complete stream of the picture's kind is written.
// An MPEG-2 stream loses its zero-byte stuffing, which the analysis would
// take for the gaps of a fragmented picture.
std::vector<uint8_t> ReadStream(Files& files, const NewStream& stream, StreamKind kind, FrontEnd& ui) {
  std::vector<uint8_t> bytes = files.Read(stream.Path);
  if (bytes.size() != static_cast<size_t>(stream.Start) + static_cast<size_t>(stream.Length))
    throw IoError(stream.Path, std::nullopt, "the file changed after it was checked");
  bytes.erase(bytes.begin(), bytes.begin() + stream.Start);
  const StreamValidation valid = ValidateStream(bytes, kind);
  if (!valid.facts)
    throw IoError(stream.Path, stream.Start, "the file changed after it was checked: " + valid.problem);
  if (kind == StreamKind::Mpeg2)
    if (const size_t dropped = DropZeroStuffing(bytes))
      ui.Log(std::to_string(dropped) + " bytes of zero stuffing were left out of the stream (they do not change "
                 "the picture).");
  return bytes;
}

std::optional<NewStream> ConvertSource(Session& session, FrontEnd& ui, const PictureRecord& picture,
                                       int32_t room) {
  ConversionRequest request{session.source.Path, session.work_dir, picture, room, session.options.conversion};
  if (picture.Kind == StreamKind::Mpeg2)
    request.aspect_code = OriginalAspectCode(session.analysed.CheckedBytes(session.files), picture);
  const ConversionResult result = ConvertJpeg(request, session.runner, session.files, ui);
  switch (result.outcome) {
    case ConversionResult::Outcome::Converted:
      return result.stream;
    case ConversionResult::Outcome::NoOutput:
      // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
      ui.ShowMessage("Error with target file creation!", "Error!", MessageIcon::Error);
      break;
    case ConversionResult::Outcome::NoFit:
      // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
      ui.ShowMessage("Sorry, I can not convert image into MPEG4...!", "ERROR!", MessageIcon::Error);
      break;
    case ConversionResult::Outcome::Stopped:
      ui.ShowMessage(result.reason, "Error!", MessageIcon::Error);
      ui.Log("ERROR! " + result.reason);
      break;
    case ConversionResult::Outcome::NoRoom: {
      const std::string error = "There is no room for a new picture here: its room is " + std::to_string(room) +
                                " bytes. Nothing was converted.";
      ui.ShowMessage(error, "ERROR!", MessageIcon::Error);
      ui.Log("ERROR! " + error);
      break;
    }
  }
  return std::nullopt;
}

std::optional<NewStream> CheckSource(const Session& session, FrontEnd& ui, const PictureRecord& picture) {
  StreamCheck check = CheckCustomStream(session.source.Path, picture.Kind);
  if (!check.stream) {
    ui.ShowMessage(check.error, "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + check.error);
    return std::nullopt;
  }
  // A stream of another size or frame rate is a valid stream, but the player
  // may not show it: only the user can tell.
  if (!MatchesPicture(*check.facts, picture)) {
    ui.Log("This video stream is " + DescribeFormat(*check.facts) + "; the original picture is " +
               DescribePicture(picture) + ".");
    if (!ui.Ask(Question::ReplaceWithOtherFormat)) return std::nullopt;
  }
  return check.stream;
}

// For a stream longer than its room: what lies in the way, for the size
// question. Nothing when the write would pass the end of the file: such a
// stream is refused, since cut off at the end it would be a broken picture
// and the file must keep its length.
std::optional<std::string> InTheWay(Session& session, Placement placement,
                                    int32_t room, int64_t length, FrontEnd& ui) {
  const Overrun overrun = FindOverrun(session.firmware, session.selected, placement, room, length,
                                      session.analysed.CheckedBytes(session.files));
  if (overrun.past_file > 0) {
    const std::string error = "The new stream does not fit into the firmware file: it would end " +
                              std::to_string(overrun.past_file) +
                              " bytes past the end of the file. Nothing was written.";
    ui.ShowMessage(error, "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + error);
    return std::nullopt;
  }
  return DescribeOverrun(overrun, placement, room);
}

// What the commit tells of the original kept beside the firmware, so that the
// analysis after it need not read the backup again: a backup made now holds
// the file as it was analysed before the write (`before`); one kept holds
// what an earlier analysis of it found. Nothing known: the analysis reads it.
std::optional<KeptOriginal> OriginalAfter(const Session& session, const FirmwareState& before,
                                          const ReplacementDone& done, const std::string& firmware) {
  if (done.backup_path.empty()) return std::nullopt;
  KeptOriginal original{firmware, done.backup_path, done.identity.content_hash, before};
  if (done.backup_was_kept) {
    if (!session.original || session.original->backup != done.backup_path) return std::nullopt;
    original.state = session.original->state;
  }
  return original;
}

}  // namespace

ReplaceOutcome ReplacePicture(Session& session, FrontEnd& ui, const std::string& preview_png) {
  const PictureRecord picture = session.Selected();
  const FirmwareState& firmware = session.firmware;
  Files& files = session.files;
  // Before any work, as every export: never the firmware, a backup or a
  // directory under another name.
  if (!preview_png.empty()) CheckOutputFile(files, preview_png, firmware.FirmwarePath);
  // The player never shows an old copy: replacing it changes nothing on the TV.
  if (session.SelectedIsOldCopy() && !ui.Ask(Question::ReplaceOldCopy)) {
    ui.Log("Nothing was written.");
    return ReplaceOutcome::NoResult;
  }
  ReplacementTargets targets{files.WritablePath(firmware.FirmwarePath), ""};
  if (firmware.ByteSwapped) targets.working_copy = files.WritablePath(JoinPath(session.work_dir, work_file::kTmpBin));
  // Held from before the first question to after the commit: another
  // replacement of the same file waits or is refused, never interleaves.
  const std::unique_ptr<FileLock> lock = files.Lock(targets.firmware);
  // What an earlier replacement killed half-way left beside the file.
  files.RemoveLeftovers(targets.firmware);
  if (const std::optional<std::string> refused = CheckSourceFile(files, session.source.Path, firmware.Identity.size)) {
    ui.ShowMessage(*refused + " Nothing was written.", "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + *refused + " Nothing was written.");
    return ReplaceOutcome::NoResult;
  }

  Placement placement = Placement::InPlace;
  int32_t room = RoomInPlace(picture, session.options.use_spare);
  if (CanMove(firmware, picture)) {
    const Answer answer = ui.AskOrCancel(Question::MoveIntoFreeSpace);
    // Backing out of the question is not a choice of where to write.
    if (answer == Answer::Cancel) throw Cancelled();
    if (answer == Answer::Yes) {
      placement = Placement::Moved;
      room = MovedRoom(picture, firmware.FreeSpaceSize);
    }
  }

  const bool jpeg = session.source.Kind == ReplacementSource::SourceKind::JpegPicture;
  const std::optional<NewStream> source =
      jpeg ? ConvertSource(session, ui, picture, room) : CheckSource(session, ui, picture);
  if (!source) return ReplaceOutcome::NoResult;
  // A converted picture was aimed at the room and always fits it.
  if (source->Length > room) {
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    ui.Log("This video larger then free space in the flash...");
    const std::optional<std::string> in_the_way = InTheWay(session, placement, room, source->Length, ui);
    if (!in_the_way) return ReplaceOutcome::NoResult;
    if (!ui.Ask(Question::ReplaceWithLongerStream, *in_the_way)) {
      ui.Log("Nothing was written.");
      return ReplaceOutcome::NoResult;
    }
    // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
    ui.Log("Continue to replace on you own risk!");
  }

  const bool shown_first = preview_png.empty() && session.options.show_result;
  if (preview_png.empty() && !shown_first) ui.Log("Replacing the picture...");
  const std::vector<uint8_t> stream = ReadStream(files, *source, picture.Kind, ui);
  if (!preview_png.empty() || shown_first) {
    std::optional<PreviewPicture> result = DecodeResult(session, ui, picture, stream);
    if (!result) {
      ui.ShowMessage(kResultNotDecoded, "ERROR!", MessageIcon::Error);
      ui.Log("ERROR! " + std::string(kResultNotDecoded));
      return ReplaceOutcome::NoResult;
    }
    const std::string summary = ResultSummary(stream.size(), room, placement);
    if (!preview_png.empty()) {
      WriteResultPng(files, preview_png, *result);
      ui.Log("The new picture (" + summary + ") was written to " + preview_png +
                 "; the firmware file was not changed.");
      return ReplaceOutcome::Previewed;
    }
    // Nothing has touched the firmware yet: Cancel ends the command as a
    // cancel anywhere before the commit does.
    if (!ui.ConfirmResult({std::move(*result), jpeg ? session.source.Path : std::string(), summary}))
      throw Cancelled();
    ui.Log("Replacing the picture...");
  }
  const WriteUnfound write_unfound = [&ui](const std::string& problem) {
    return ui.Ask(Question::WriteUnfoundPicture, "(" + problem + ")");
  };
  std::optional<ReplacementDone> applied;
  const FirmwareState before = firmware;
  try {
    applied = ApplyReplacement(session.analysed, picture, placement, stream, targets, session.options.keep_backup,
                               files, write_unfound);
  } catch (const NotWritten& e) {
    const std::string error = std::string(placement == Placement::Moved
                                              ? "The analysis would not find the moved picture there; replace it in place"
                                              : "The analysis would not find the new picture as written") +
                              " (" + e.what() + "). Nothing was written.";
    ui.ShowMessage(error, "ERROR!", MessageIcon::Error);
    ui.Log("ERROR! " + error);
    return ReplaceOutcome::NoResult;
  }
  ReplacementDone& done = *applied;
  session.backup_kept = done.backup_name;
  session.original = OriginalAfter(session, before, done, targets.firmware);

  for (const std::string& line : done.log) ui.Log(line);
  ui.Log("All operations completed successfully!");
  const FollowedPicture where = FollowReplacedPicture(session, ui, done.written,
                                                      static_cast<int64_t>(stream.size()), done.found_as_written);
  // The next replacement may start from the bytes committed, when the new
  // analysis read those very bytes from the file.
  if (!session.analysed.HoldsBytes() && session.firmware.Identity.content_hash == done.identity.content_hash)
    session.analysed.HoldBytes(std::move(done.bytes));
  for (const std::string& line : where.lines) ui.Log(line);
  if (!where.found) {
    const std::string told = where.lines.at(0) + (done.backup.empty() ? "." : "; " + Lowercased(done.backup) + ".");
    ui.ShowMessage(told, "Warning!", MessageIcon::Error);
    return ReplaceOutcome::WrittenUnfound;
  }
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  ui.ShowMessage("Completed! Old picture is replaced with the new!\r\r" + where.lines.at(0) + "\r" +
                         where.lines.at(1) + (done.backup.empty() ? "" : "\r" + done.backup + "."),
                     "Completed!", MessageIcon::Information);
  return ReplaceOutcome::Replaced;
}

}  // namespace mirvane
