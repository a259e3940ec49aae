#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/FirmwareState.h"
#include "platform/Files.h"
#include "replace/Placement.h"
#include "replace/RewriteReference.h"

namespace mirvane {

// Where a replacement writes: the firmware file and, for a byte-swapped
// firmware, its normalised working copy, both as Files::WritablePath gave
// them. Without a working copy the firmware itself is the write target.
struct ReplacementTargets {
  std::string firmware;
  std::string working_copy;  // empty unless the firmware is byte-swapped
};

struct ReplacementDone {
  std::vector<std::string> log;  // the write's log lines, to show once committed
  FreeSpace free_space;          // the unoccupied area after the write
  FileIdentity identity;         // the firmware file as committed
  StreamWritten written;         // where the new stream went
  // The firmware's bytes as committed, in normalised order, for the next
  // replacement (see `analysed`); empty for a byte-swapped firmware.
  std::vector<uint8_t> bytes;
};

// The name the original firmware is kept under, beside it.
std::string BackupName(const std::string& firmware);

// Writes the new stream over the picture or into the unoccupied area, rewrites
// the firmware's pointers, recomputes the checksum of an update image and
// restores the byte order of a byte-swapped firmware, all in memory, then
// commits every changed file at once (the firmware file last).
//
// First the firmware file must still be the one analysed (state.Identity:
// same file, size, time and bytes); otherwise nothing is written. `analysed`
// holds the bytes the analysis read (normalised), or is empty: then the
// firmware file (or the working copy of a byte-swapped one) is read again.
// With them, the file is only hashed to check it, and the write works on
// them without another copy of the firmware in memory. With `keep_backup`, the file as it was becomes BackupName beside
// it in the same commit, unless that name exists already (the first
// original is never overwritten). An IoError at any step leaves every file
// as it was. The caller holds the firmware's lock.
ReplacementDone ApplyReplacement(const FirmwareState& state, const PictureRecord& picture, Placement placement,
                                 const std::vector<uint8_t>& stream, const ReplacementTargets& targets,
                                 bool keep_backup, Files& files, std::vector<uint8_t> analysed = {});

}  // namespace mirvane
