#pragma once

#include <string>

namespace tools {

// Starts the image library (ImageMagick) for this run, the first time only:
// its temporary files, the pixel cache of a picture too large for memory
// among them, go into a folder of their own made fresh beside `output` (the
// command's work folder when Mirvane runs the converter), never into a
// shared temporary folder; and its limits are those of ConverterLimits.h:
// one thread; memory, mapped memory and disk of kWorkBytes each (a system
// policy may set lower ones); pictures at most kMaxSourceSide each way.
// Throws std::runtime_error naming the folder when it cannot be made.
// `program` is the running program's path (argv[0]).
void StartImageLibrary(const char* program, const std::string& output);

// Removes the library's temporary files and their folder, after a run or
// from a signal handler (only async-signal-safe calls; nothing when the
// library was never started).
void RemoveImageLibraryFiles();

}  // namespace tools
