#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/FirmwareState.h"
#include "platform/Files.h"
#include "platform/IoError.h"

namespace mirvane {

// The error of a firmware file that is no longer the one analysed: every
// offset the analysis found would now point at something else.
IoError NotTheAnalysedFile(const std::string& path);

// The analysed firmware: what the analysis found (state), the file it found
// it in (state.Identity) and the bytes it read, in normalised order. Every
// read of the firmware after the analysis (a replacement, View, Save video,
// Save TGA, the size question) goes through CheckedBytes, so no command ever
// lays the analysis' offsets over other bytes than those analysed.
class AnalysedFirmware {
 public:
  FirmwareState state;

  // Keeps the normalised bytes the analysis read (or a replacement
  // committed); empty for none (the file was mapped).
  void HoldBytes(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }
  // Drops the bytes, as when the analysis is forgotten.
  void ForgetBytes() { std::vector<uint8_t>().swap(bytes_); }
  bool HoldsBytes() const { return !bytes_.empty(); }
  // The bytes held, unchecked: for handing them to another holder.
  const std::vector<uint8_t>& HeldBytes() const { return bytes_; }

  // The normalised bytes of the firmware, after checking that the file named
  // state.FirmwarePath is still the file analysed (same device, inode, size
  // and time, and, where the analysis hashed it, the same bytes); throws
  // NotTheAnalysedFile otherwise. Bytes held are only checked against the
  // file (hashed, not read into memory); without them the file is read once,
  // checked and normalised, and then held.
  std::span<const uint8_t> CheckedBytes(Files& files);

  // CheckedBytes, handed over: the caller changes them (a replacement), and
  // nothing is held afterwards.
  std::vector<uint8_t> TakeCheckedBytes(Files& files);

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace mirvane
