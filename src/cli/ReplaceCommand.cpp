// mirvane-cli replace FIRMWARE --picture N --source FILE [--move] [--no-spare] [--force] [--no-backup]
//                     [--colors 24|256|16] [--greyscale] [--rotate 0|90|180|270] [--hmirror] [--vmirror]
//                     [--shape stretch|fit|fill] [--preview FILE.png]

#include <memory>

#include "cli/Command.h"
#include "cli/CliSession.h"
#include "commands/ChooseReplacement.h"
#include "commands/ReplacePicture.h"

namespace mirvane::cli {
namespace {

// Filled by the parser; an initialiser here is the value that holds when its option is left out.
// With only the required ones given, the photo is converted in 24-bit colour, unrotated and
// stretched, with the spare space in use and a backup kept.
struct Options {
  std::string firmware;
  // Counted from 1, so the initial 0 names no row. The parser only requires a number; whether the
  // row exists is settled by SelectRow, after the analysis.
  int picture = 0;
  std::string source;
  bool move = false;
  bool no_spare = false;
  bool force = false;
  bool no_backup = false;
  int colors = 24;
  bool greyscale = false;
  int rotate = 0;
  bool hmirror = false;
  bool vmirror = false;
  std::string shape = "stretch";
  std::string preview;
};

// The flags as the window's controls would set them.
ReplaceOptions ToReplaceOptions(const Options& o) {
  using Colors = ConversionChoices::Colors;
  ReplaceOptions options;
  // The flags are negative and the options positive, hence the inversion: without --no-spare,
  // use_spare is true.
  options.use_spare = !o.no_spare;
  options.keep_backup = !o.no_backup;
  // Any value but 256 and 16 falls through to 24-bit, and the shape below falls back to Stretch in
  // the same way. The IsMember lists in AddReplaceCommand are what keep other values out, so a new
  // choice must be added both there and here, or it would be accepted and silently converted as
  // the default.
  options.conversion.colors = o.colors == 256 ? Colors::Palette256 : o.colors == 16 ? Colors::Palette16 : Colors::Full24Bit;
  options.conversion.greyscale = o.greyscale;
  options.conversion.rotation = o.rotate;
  options.conversion.hmirror = o.hmirror;
  options.conversion.vmirror = o.vmirror;
  options.conversion.shape = o.shape == "fit" ? PictureShape::Fit : o.shape == "fill" ? PictureShape::Fill : PictureShape::Stretch;
  return options;
}

}  // namespace

Command AddReplaceCommand(CLI::App& app, GlobalOptions& global) {
  // CLI11 keeps references to these fields and writes them during app.parse, after this function
  // has returned. The returned lambda shares ownership and so keeps them alive; the Command must
  // therefore outlive the parsing, as main's vector does.
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("replace", "Replace a picture of the firmware file with a JPEG or a ready-made stream");
  sub->add_option("--picture", o->picture, "Grid row of the picture to replace (from 1)")->required();
  sub->add_option("--source", o->source, "The new picture: a .jpg/.jpeg picture or a ready-made stream")->required();
  sub->add_flag("--move", o->move, "Answer Yes when offered to move the picture into unoccupied flash");
  sub->add_flag("--no-spare", o->no_spare, "Do not use the spare space behind the picture");
  sub->add_flag("--force", o->force,
                "Write a stream longer than the room, of another size or frame rate than the picture, or one the "
                "analysis would not find as written (may be harmful); replace an old copy the player does not show");
  sub->add_flag("--no-backup", o->no_backup, "Do not keep the original firmware beside it (FIRMWARE.orig)");
  // The check runs while parsing, so --colors 32 ends in main's ParseError handler with
  // kExitUsage, before any firmware is read.
  sub->add_option("--colors", o->colors, "Colour depth of the conversion")->check(CLI::IsMember({24, 256, 16}));
  sub->add_flag("--greyscale", o->greyscale, "Convert to grey");
  sub->add_option("--rotate", o->rotate, "Rotation in degrees")->check(CLI::IsMember({0, 90, 180, 270}));
  sub->add_flag("--hmirror", o->hmirror, "Mirror horizontally");
  sub->add_flag("--vmirror", o->vmirror, "Mirror vertically");
  sub->add_option("--shape", o->shape,
                  "How the photo takes the picture's frame on the TV: stretched to it, fitted whole with black bars, "
                  "or filling it with the overflow cut (after rotation and mirroring)")
      ->check(CLI::IsMember({"stretch", "fit", "fill"}));
  sub->add_option("--preview", o->preview,
                  "Write the new picture, decoded from the stream that would be written and shown at the TV's "
                  "shape, to this PNG file, and stop before the firmware is changed");
  AddFirmwareOptions(*sub, global, o->firmware, FirmwareUse::ChangedInPlace);

  // Captures global by reference because the tools directory and time limit get their values only
  // at parsing, and because main reads firmware_written back from it after the run.
  return {sub, [o, &global] {
            CliSession cli(global.tools_dir, global.time_limit_seconds, true);
            cli.Analyse(o->firmware);
            // A wrong row number is a mistake on the command line, hence the usage status rather
            // than kExitNoResult.
            if (!cli.SelectRow(o->picture)) return static_cast<int>(kExitUsage);

            Session& session = cli.session();
            TerminalFrontEnd& ui = cli.ui();
            // Refused: a corrupted JPEG, a file larger than the firmware, ...
            if (!ChooseReplacement(session, ui, o->source)) return static_cast<int>(kExitNoResult);

            // The options and the answers below must be in place before ReplacePicture, which gets
            // no other word from the command line than these and the preview path.
            session.options = ToReplaceOptions(*o);
            ui.AnswerQuestion(Question::MoveIntoFreeSpace, o->move);
            // One flag answers four questions, but not the offer to move: --force without --move
            // still says No to that one.
            ui.AnswerQuestion(Question::ReplaceWithLongerStream, o->force);
            ui.AnswerQuestion(Question::ReplaceWithOtherFormat, o->force);
            ui.AnswerQuestion(Question::WriteUnfoundPicture, o->force);
            ui.AnswerQuestion(Question::ReplaceOldCopy, o->force);
            const ReplaceOutcome outcome = ReplacePicture(session, ui, o->preview);
            // Tells WithStopSignal in main whether a caught signal may override the status. After
            // Ctrl+C (signal 2) a previewed run ends with 128 + 2 = 130, while a replaced one
            // keeps kExitDone. WrittenUnfound counts as written too.
            global.firmware_written = outcome != ReplaceOutcome::NoResult && outcome != ReplaceOutcome::Previewed;
            switch (outcome) {
              case ReplaceOutcome::Replaced:
              case ReplaceOutcome::Previewed:
                return static_cast<int>(kExitDone);
              case ReplaceOutcome::WrittenUnfound:
                return static_cast<int>(kExitWrittenUnfound);
              case ReplaceOutcome::NoResult:
                break;
            }
            return static_cast<int>(kExitNoResult);
          }};
}

}  // namespace mirvane::cli
