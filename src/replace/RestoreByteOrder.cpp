#include "replace/RestoreByteOrder.h"

#include "firmware/LoadFirmware.h"

namespace mirvane {

std::vector<uint8_t> RestoreByteOrder(const std::vector<uint8_t>& working_copy, std::vector<std::string>& log) {
  log.push_back("Wait, the swapped firmware is rewritten now...");
  std::vector<uint8_t> restored = working_copy;
  SwapBytePairs(restored);
  return restored;
}

}  // namespace mirvane
