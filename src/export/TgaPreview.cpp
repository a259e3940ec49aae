#include "export/TgaPreview.h"

#include <climits>
#include <memory>

#include <stb/stb_image.h>

#include "platform/FileIo.h"
#include "platform/IoError.h"
#include "export/TgaHeader.h"

namespace mirvane {

std::optional<PreviewPicture> LoadTgaPreview(const std::string& path, int picture_number) {
  std::vector<uint8_t> file;
  try {
    file = ReadWholeFile(path);
  } catch (const IoError&) {
    return std::nullopt;
  }
  // The header is checked before stb_image sees the file: it would allocate
  // the declared picture first and read past a short file as zero pixels.
  // The check also keeps stb_image from taking the bytes for another format.
  const auto header = CheckTgaHeader(file);
  if (!header || file.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;

  int width = 0, height = 0, channels = 0;
  // stb_image delivers the rows top-down whatever the file's orientation, and
  // RGB when asked for 3 channels (grey is spread, alpha dropped).
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3),
      stbi_image_free);
  if (!rgb || width != header->width || height != header->height) return std::nullopt;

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
