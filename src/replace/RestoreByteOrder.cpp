#include "replace/RestoreByteOrder.h"

#include "firmware/ByteOrder.h"

namespace mirvane {

void RestoreByteOrder(std::vector<uint8_t>& bytes, std::vector<std::string>& log) {
  log.push_back("Wait, the swapped firmware is rewritten now...");
  SwapBytePairs(bytes);
}

}  // namespace mirvane
