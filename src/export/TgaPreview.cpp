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
  // stb_image delivers the rows top-down whatever the file's orientation, in
  // the file's own components (grey, grey and alpha, RGB or RGBA): asked for
  // RGB it would hold a converted copy beside the decoded picture.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 0),
      stbi_image_free);
  std::vector<uint8_t>().swap(file);
  if (!decoded || width != header->width || height != header->height || channels < 1 || channels > 4)
    return std::nullopt;

  PreviewPicture picture;
  picture.caption = "BackGround #" + std::to_string(picture_number) + "  " + std::to_string(width) + "x" +
                    std::to_string(height);
  picture.width = width;
  picture.height = height;
  picture.display_width = width;
  picture.display_height = height;
  picture.outer_width = width;
  picture.outer_height = height + 24;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t step = static_cast<size_t>(channels);
  const bool grey = channels < 3;  // grey, or grey and alpha
  const stbi_uc* from = decoded.get();
  picture.bgr.resize(3 * n);
  for (size_t p = 0; p < n; ++p, from += step) {
    picture.bgr[3 * p] = grey ? from[0] : from[2];
    picture.bgr[3 * p + 1] = grey ? from[0] : from[1];
    picture.bgr[3 * p + 2] = from[0];
  }
  return picture;
}

}  // namespace mirvane
