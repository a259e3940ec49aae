#include "pvw32con/ConverterLimits.h"

#include <Magick++.h>

#include <algorithm>

namespace tools {

int JpegDecodeFactor(PictureSize size) {
  const int longer = std::max(size.width, size.height);
  int factor = 1;
  while (factor < 4 && (longer + factor - 1) / factor > kMaxWorkSide) factor *= 2;
  return factor;
}

int JpegDecodeFactor(PictureSize size, PictureSize scaled_to) {
  int factor = JpegDecodeFactor(size);
  // The decoder rounds its scaled size up.
  const auto keeps = [&](int f) {
    return (size.width + f - 1) / f >= 2 * scaled_to.width && (size.height + f - 1) / f >= 2 * scaled_to.height;
  };
  while (factor < 8 && keeps(factor * 2)) factor *= 2;
  return factor;
}

void LimitResources(const std::string& work_folder) {
  // One thread, whatever ImageMagick would choose: the conversion shares a few
  // cores with its other programs and the user's, where a second worker waits
  // for a core more than it saves on a picture this small. The result is the
  // same.
  Magick::ResourceLimits::thread(1);
  Magick::ResourceLimits::memory(kWorkBytes);
  Magick::ResourceLimits::map(kWorkBytes);
  Magick::ResourceLimits::disk(kWorkBytes);
  // The area limit only decides when a picture's cache goes to disk; every
  // picture within kMaxWorkPixels may stay in memory.
  Magick::ResourceLimits::area(2 * kMaxWorkPixels);
  Magick::ResourceLimits::width(kMaxSourceSide);
  Magick::ResourceLimits::height(kMaxSourceSide);
  // Ahead of every environment variable and policy: nothing of the library
  // lands in a shared temporary folder.
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetImageRegistry(MagickCore::StringRegistryType, "temporary-path", work_folder.c_str(), exception);
  MagickCore::DestroyExceptionInfo(exception);
}

bool FitsWorkLimits(PictureSize size) {
  return size.width > 0 && size.height > 0 &&
         static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height) <= kMaxWorkPixels &&
         static_cast<uint64_t>(size.width) <= Magick::ResourceLimits::width() &&
         static_cast<uint64_t>(size.height) <= Magick::ResourceLimits::height();
}

std::string WorkLimitsText() {
  return "the converter's memory and work-file limits hold at most " + std::to_string(kMaxWorkPixels) +
         " pixels (" + std::to_string(kMaxWorkSide) + "x" + std::to_string(kMaxWorkSide) + ") and at most " +
         std::to_string(std::min(Magick::ResourceLimits::width(), Magick::ResourceLimits::height())) +
         " in each direction";
}

std::string OwnLimitsText() {
  const auto mib = [](uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
  return "the converter may use (" + mib(Magick::ResourceLimits::memory()) + " of memory, " +
         mib(Magick::ResourceLimits::disk()) + " of work files)";
}

}  // namespace tools
