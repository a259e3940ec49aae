#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "firmware/FirmwareState.h"
#include "platform/Files.h"

namespace mirvane {

// The original kept beside a firmware file, as the marking of old copies
// (OldCopies) judges the file against it.
struct KeptOriginal {
  std::string firmware;      // the file it is the original of, links resolved
  std::string backup;        // where it is kept
  uint64_t vouched_for = 0;  // the content hash of the firmware its record vouches for
  FirmwareState state;       // what its analysis found
};

// The original kept beside the firmware that `state` describes as analysed:
// the backup whose record vouches for it as the original of this very file
// (FindOriginal), analysed in memory and quietly. `known`, when it vouches
// for this file as analysed (a replacement has just committed it from that
// original), is taken as it is, without reading anything. Nothing when no
// such original is kept, when the file is that original itself, or when it
// (or the file, changed since its analysis) cannot be read as a firmware:
// then nothing tells which pictures the player no longer shows. Never throws
// an IoError; reads only the backups, their records and, when the analysis
// did not hash it, the firmware once more.
std::optional<KeptOriginal> FindKeptOriginal(Files& files, const FirmwareState& state,
                                             const std::optional<KeptOriginal>& known);

}  // namespace mirvane
