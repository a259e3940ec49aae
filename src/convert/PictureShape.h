#pragma once

#include <cstdint>
#include <optional>

namespace mirvane {

// How the photo takes the picture's frame: stretched to it whatever its
// proportions, fitted whole with black bars on the two free sides, or
// filling it with the overflow cut evenly from both ends.
enum class PictureShape { Stretch, Fit, Fill };

// Where the photo is drawn on the frame, in frame pixels. For Fill it is
// larger than the frame and begins at a negative offset: what lies outside
// the frame is cut.
struct DrawnArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const DrawnArea&) const = default;
};

// The width:height a player shows a frame at, from the aspect ratio code of
// an MPEG-2 sequence header: 1 square pixels (the frame's own proportions),
// 2 4:3, 3 16:9, 4 2.21:1; any other code counts as 4:3.
struct DisplayAspect {
  int32_t width = 4;
  int32_t height = 3;
};
DisplayAspect DisplayAspectOf(int aspect_code, int32_t frame_width, int32_t frame_height);

// The width a frame of this height is shown at on the TV (a 720x576 4:3
// frame at 768, a 720x480 one at 640, 16:9 ones at 1024 and 853); the height
// is kept. At least 1.
int32_t ShownWidth(int32_t frame_height, DisplayAspect aspect);

// The photo (photo_width x photo_height square pixels, already turned and
// mirrored) drawn on a frame_width x frame_height frame shown at `aspect`,
// so that its proportions are kept on the screen: nothing for Stretch (the
// photo covers the frame exactly), and nothing when a size is not positive.
// The drawn area is centred; Fit keeps it within the frame, Fill covers it.
std::optional<DrawnArea> PlaceOnFrame(PictureShape shape, int32_t photo_width, int32_t photo_height,
                                      int32_t frame_width, int32_t frame_height, DisplayAspect aspect);

}  // namespace mirvane
