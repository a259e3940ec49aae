/*
 * Turns a BGR preview into PNG bytes in memory: channels are swapped, pixels resampled if the
 * display size differs, and the encoder's output gathered through Append. A size mismatch or
 * failed library call gives an empty result.
 */
#include "export/PreviewPng.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

namespace mirvane {
namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> PreviewPng(const PreviewPicture& picture) {
  const int width = picture.width, height = picture.height;
  // The loop below reads three bytes per step, so a 2x2 picture must hold exactly 12.
  if (width <= 0 || height <= 0 ||
      picture.bgr.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return {};
  std::vector<uint8_t> rgb(picture.bgr.size());
  for (size_t k = 0; k < rgb.size(); k += 3) {
    rgb[k] = picture.bgr[k + 2];
    rgb[k + 1] = picture.bgr[k + 1];
    rgb[k + 2] = picture.bgr[k];
  }
  // Each side falls back separately: 720x576 with display width 768 and height 0 becomes 768x576.
  const int shown_width = picture.display_width > 0 ? picture.display_width : width;
  const int shown_height = picture.display_height > 0 ? picture.display_height : height;
  if (shown_width != width || shown_height != height) {
    std::vector<uint8_t> shown(static_cast<size_t>(shown_width) * static_cast<size_t>(shown_height) * 3);
    if (!stbir_resize_uint8(rgb.data(), width, height, 0, shown.data(), shown_width, shown_height, 0, 3)) return {};
    rgb.swap(shown);
  }
  std::vector<uint8_t> png;
  // Rows are packed without padding, so the stride is three bytes per shown pixel.
  if (!stbi_write_png_to_func(Append, &png, shown_width, shown_height, 3, rgb.data(), shown_width * 3)) return {};
  return png;
}

}  // namespace mirvane
