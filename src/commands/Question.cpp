#include "commands/Question.h"

namespace mirvane {

QuestionText TextOf(Question question) {
  switch (question) {
    case Question::MoveIntoFreeSpace:
      // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
      return {"This image can be moved into unoccupied place in the flash.\rThis can improve picture quality. Do "
              "You want to proceed?",
              "Move picture?"};
    case Question::ReplaceWithLongerStream:
      // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
      return {"This videostream size larger then original!\rReplacing may be harmful. Do You want to proceed?",
              "Confirmation"};
    case Question::ReplaceWithOtherFormat:
      return {"This video stream's size or frame rate differs from the original!\rThe player may show it wrongly or "
              "not at all. Do you want to proceed?",
              "Confirmation"};
    case Question::WriteUnfoundPicture:
      return {"The analysis would not find the new picture where it would be written.\rThe player may not find it "
              "either. Do you want to write it anyway?",
              "Confirmation"};
    case Question::RestoreOriginal:
      return {"Put the original firmware kept beside this file back in its place?\rEvery picture replaced since is "
              "lost. Do you want to proceed?",
              "Restore original?"};
    case Question::ReplaceOldCopy:
      return {"This picture is an old copy that a move left behind: no pointer of the firmware leads to it, so the "
              "player does not show it.\rDo you want to replace it anyway?",
              "Replace picture?"};
  }
  return {"", ""};
}

}  // namespace mirvane

namespace mirvane {

// A question not named here defaults to No, including one added later.
bool DefaultsToYes(Question question) { return question == Question::MoveIntoFreeSpace; }

// An empty detail adds nothing, so no blank lines trail the question.
std::string FullText(Question question, const std::string& detail) {
  std::string text = TextOf(question).text;
  if (!detail.empty()) text += "\r\r" + detail;
  return text;
}

}  // namespace mirvane
