#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace mirvane {

// A replacement source must be a regular file (a device never ends, a FIFO
// may never deliver, and the external programs would wait on either) no
// larger than the firmware it goes into (`firmware_size`; 0 when unknown),
// since a picture always takes a part of the firmware. Anything but a regular
// file is an IoError naming it; a file too large is a refused input: the
// returned sentence says why (shown as RefuseSource does). Either before a
// byte of it is read. A missing file passes: its read reports it.
std::optional<std::string> CheckSourceFile(Files& files, const std::string& path, int64_t firmware_size);

}  // namespace mirvane
