#pragma once

#include <string>

namespace mirvane {

// The Yes/No questions of the commands.
enum class Question {
  MoveIntoFreeSpace,         // "Move picture?"
  ReplaceWithLongerStream,   // "Confirmation": the stream exceeds the room
  ReplaceWithOtherFormat,    // "Confirmation": the stream's size or frame rate is not the picture's
  WriteUnfoundPicture,       // "Confirmation": the analysis would not find the picture as written
  RestoreOriginal,           // "Restore original?": put the kept original back
  ReplaceOldCopy,            // "Replace picture?": an old copy, not shown by the player
};

// The answer to a question that can also be backed out of (Cancel, Escape,
// the box's close button).
enum class Answer { Yes, No, Cancel };

struct QuestionText {
  const char* text;  // lines broken by "\r"
  const char* caption;
};

// The question's text and caption, exactly as the window shows them.
QuestionText TextOf(Question question);

// Whether the question's default button (the one Enter presses) is Yes.
// Questions whose Yes risks the firmware default to No.
bool DefaultsToYes(Question question);

// The text a window shows: the question's own, then, when there is one, a
// second paragraph with the details of this case.
std::string FullText(Question question, const std::string& detail);

}  // namespace mirvane
