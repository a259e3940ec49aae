#pragma once

namespace mirvane {

// The Yes/No questions of the commands.
enum class Question {
  MoveIntoFreeSpace,         // "Move picture?"
  ReplaceWithLongerStream,   // "Confirmation": the stream exceeds the room
  ReplaceWithOtherFormat,    // "Confirmation": the stream's size or frame rate is not the picture's
};

struct QuestionText {
  const char* text;  // lines broken by "\r"
  const char* caption;
};

// The question's text and caption, exactly as the window shows them.
QuestionText TextOf(Question question);

}  // namespace mirvane
