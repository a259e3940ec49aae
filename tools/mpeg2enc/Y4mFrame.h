#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tools {

// The first frame of a YUV4MPEG2 stream, as 4:2:0 planes.
struct Y4mFrame {
  int width = 0;
  int height = 0;
  int rate_num = 0;  // frames per second = rate_num / rate_den; 0 when the header gives none
  int rate_den = 1;
  std::vector<uint8_t> y, cb, cr;  // width x height, then (width+1)/2 x (height+1)/2 each
};

// Reads the stream header and the first frame from `in`. Only 4:2:0 streams
// are taken (C420, C420jpeg, C420mpeg2, C420paldv or no C tag): their planes
// are the encoder's input as they are. Throws std::runtime_error saying what
// is wrong with the stream (not YUV4MPEG2, no frame, cut short, another
// chroma format, a size out of range).
Y4mFrame ReadY4mFrame(std::istream& in);

}  // namespace tools
