#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "firmware/AnalysisListener.h"
#include "firmware/EndCodeSearch.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareState.h"
#include "firmware/ReferenceLocator.h"
#include "firmware/StartCodeCache.h"

namespace mirvane {

// What one picture search shares between its steps and the discovery of
// each picture: the firmware, the listener, the number of pictures found so far
// and what earlier searches learned.
struct PictureScan {
  PictureScan(FirmwareState& s, AnalysisListener& l, const FirmwareImage& i)
      : state(s), listener(l), image(i), end_codes(i), vo_start_natural(i, 0x00010000u),
        vo_start_swapped(i, 0x01000000u) {}

  FirmwareState& state;
  AnalysisListener& listener;
  const FirmwareImage& image;
  int found = 0;  // i: pictures found so far, the index of the next table entry
  EndCodeSearch end_codes;
  // MPEG-4 header buffer. Bytes a candidate does not fill keep what earlier
  // candidates of the same analysis left there.
  std::array<uint8_t, 64> header{};
  StartCodeCache vo_start_natural;  // 00 00 01 00
  StartCodeCache vo_start_swapped;  // 00 00 00 01
  // The MPEG-2 pictures whose records are still to be looked up: their table
  // index and what the locator needs. The pictures are reported to the
  // listener once these are known.
  struct PendingReference {
    int row;
    ReferenceQuery query;
  };
  std::vector<PendingReference> references;
  // A seventeenth picture: the table is full and the search ends.
  PictureRecord overflow{};

  // The record for table entry `found`. A picture past the sixteenth is
  // worked out in a scratch record so that nothing is written past the table.
  PictureRecord& Entry() {
    return found < kPictureTableSize ? state.Pictures[static_cast<size_t>(found)] : overflow;
  }
  bool TableFull() const { return found >= kPictureTableSize; }
};

// How a discovery left the scan.
enum class Discovery {
  NotAPicture,  // the scan goes on at the next byte
  Skipped,      // an endless MPEG-2 stream; the scan goes on at its start + 4
  Accepted,     // a picture was recorded and reported
  SearchEnded,  // the search is over (no VOP start code, or the table is full)
};

// Logs the line that ends the search at a seventeenth picture.
void ReportTableFull(PictureScan& scan);

}  // namespace mirvane
