// mirvane-cli replace FIRMWARE --picture N --source FILE [--move] [--no-spare] [--force]
//                     [--colors 24|256|16] [--greyscale] [--rotate 0|90|180|270] [--hmirror] [--vmirror]

#include <memory>

#include "cli/Command.h"
#include "cli/Session.h"
#include "convert/OpenImageCommand.h"
#include "replace/ReplaceCommand.h"

namespace mirvane::cli {

Command AddReplaceCommand(CLI::App& app, GlobalOptions& global) {
  struct Options {
    std::string firmware;
    int picture = 0;
    std::string source;
    bool move = false;
    bool no_spare = false;
    bool force = false;
    int colors = 24;
    bool greyscale = false;
    int rotate = 0;
    bool hmirror = false;
    bool vmirror = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand("replace", "Replace a picture of the firmware file with a JPEG or a ready-made stream");
  sub->add_option("FIRMWARE", o->firmware, "Firmware file (.bin, .rom, .img); it is changed in place")->required();
  sub->add_option("--picture", o->picture, "Grid row of the picture to replace (from 1)")->required();
  sub->add_option("--source", o->source, "The new picture: a .jpg/.jpeg picture or a ready-made stream")->required();
  sub->add_flag("--move", o->move, "Answer Yes when offered to move the picture into unoccupied flash");
  sub->add_flag("--no-spare", o->no_spare, "Do not use the spare space behind the picture");
  sub->add_flag("--force", o->force, "Write a stream longer than the room (may be harmful)");
  sub->add_option("--colors", o->colors, "Colour depth of the conversion")->check(CLI::IsMember({24, 256, 16}));
  sub->add_flag("--greyscale", o->greyscale, "Convert to grey");
  sub->add_option("--rotate", o->rotate, "Rotation in degrees")->check(CLI::IsMember({0, 90, 180, 270}));
  sub->add_flag("--hmirror", o->hmirror, "Mirror horizontally");
  sub->add_flag("--vmirror", o->vmirror, "Mirror vertically");
  sub->add_option("--tools", global.tools_dir, "Directory of the external programs");

  return {sub, [o, &global] {
            Session session(global.tools_dir, true);
            session.Analyse(o->firmware);
            if (!session.SelectRow(o->picture)) return static_cast<int>(kExitUsage);

            TerminalWindow& window = session.window();
            window.AnswerDialog(Dialog::OpenImage, o->source);
            Button1Click(session.state(), window);
            if (!session.state().ImageOpened) return static_cast<int>(kExitNoResult);  // a corrupted JPEG

            window.SetChoice(Choice::UseSpareSpace, !o->no_spare);
            window.SetChoice(Choice::Color24Bit, o->colors == 24);
            window.SetChoice(Choice::Color256, o->colors == 256);
            window.SetChoice(Choice::Color16, o->colors == 16);
            window.SetChoice(Choice::Greyscale, o->greyscale);
            window.SetChoice(Choice::NoRotate, o->rotate == 0);
            window.SetChoice(Choice::Rotate90, o->rotate == 90);
            window.SetChoice(Choice::Rotate180, o->rotate == 180);
            window.SetChoice(Choice::Rotate270, o->rotate == 270);
            window.SetChoice(Choice::HMirror, o->hmirror);
            window.SetChoice(Choice::VMirror, o->vmirror);
            window.AnswerQuestion("Move picture?", o->move);
            window.AnswerQuestion("Confirmation", o->force);

            const ReplaceOutcome outcome = Button3Click(session.state(), window);
            return static_cast<int>(outcome == ReplaceOutcome::Replaced ? kExitDone : kExitNoResult);
          }};
}

}  // namespace mirvane::cli
