#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/ConversionCommands.h"
#include "convert/ReplacementSource.h"
#include "firmware/AnalysedFirmware.h"
#include "firmware/OldCopies.h"
#include "platform/Files.h"
#include "platform/PipelineRunner.h"
#include "replace/KeptOriginal.h"

namespace mirvane {

// The options of a replacement: what the window's controls or the command
// line's flags chose.
struct ReplaceOptions {
  bool use_spare = true;  // "Use Spare space"
  ConversionChoices conversion;
  bool keep_backup = true;  // the original firmware kept as NAME.orig; off only by --no-backup
  // The window's "Show the result before writing": the new picture is
  // decoded and shown (FrontEnd::ConfirmResult) before the firmware is touched.
  bool show_result = false;
};

// Everything the user's commands share during one run of the program: the
// file system and the external programs they work through, the private work
// directory, the analysed firmware, the selected picture, the chosen
// replacement and the options.
struct Session {
  Session(Files& f, PipelineRunner& r, std::string work) : files(f), runner(r), work_dir(std::move(work)) {}

  Files& files;
  PipelineRunner& runner;
  std::string work_dir;

  // The analysed firmware and the bytes held of it: every command reads the
  // firmware through analysed.CheckedBytes. `firmware` is its state.
  AnalysedFirmware analysed;
  FirmwareState& firmware = analysed.state;
  int selected = 0;  // index into firmware.Pictures, from 0
  // The original kept beside the analysed file (FindKeptOriginal), and the
  // pictures of the analysis that it shows to be old copies the player does
  // not show (OldCopies); none without it.
  std::optional<KeptOriginal> original;
  OldCopyMarks old_copies{};
  ReplacementSource source;
  bool image_opened = false;  // a replacement source has been accepted
  ReplaceOptions options;
  // Where the last replacement kept the firmware's original (its name as the
  // log gives it), empty when it kept none.
  std::string backup_kept;
  // False for a session whose commands only read the firmware (the command
  // line's analyze, extract and tga): its analysis skips the content hash
  // that a replacement checks before writing, so a replacement in it would
  // find the file changed and write nothing.
  bool may_replace = true;

  const PictureRecord& Selected() const { return firmware.Pictures.at(static_cast<size_t>(selected)); }
  bool SelectedIsOldCopy() const { return old_copies.at(static_cast<size_t>(selected)); }
};

}  // namespace mirvane
