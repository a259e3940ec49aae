#include "export/TgaPreview.h"

#include <memory>

#include <stb/stb_image.h>

namespace mirvane {

std::optional<PreviewPicture> LoadTgaPreview(const std::string& path, int picture_number) {
  int width = 0, height = 0, channels = 0;
  // stb_image delivers the rows top-down whatever the file's orientation, and
  // RGB when asked for 3 channels (grey is spread, alpha dropped).
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(stbi_load(path.c_str(), &width, &height, &channels, 3),
                                                stbi_image_free);
  if (!rgb || width <= 0 || height <= 0) return std::nullopt;

  PreviewPicture picture;
  picture.caption = "BackGround #" + std::to_string(picture_number) + "  " + std::to_string(width) + "x" +
                    std::to_string(height);
  picture.width = width;
  picture.height = height;
  picture.outer_width = width;
  picture.outer_height = height + 24;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  picture.bgr.resize(3 * n);
  for (size_t p = 0; p < n; ++p) {
    picture.bgr[3 * p] = rgb.get()[3 * p + 2];
    picture.bgr[3 * p + 1] = rgb.get()[3 * p + 1];
    picture.bgr[3 * p + 2] = rgb.get()[3 * p];
  }
  return picture;
}

}  // namespace mirvane
