/*
 * Builds the JSON report from an analysed firmware state: the firmware's own values first, then
 * one object per picture. The ordered JSON type keeps keys in insertion order, so the order of the
 * assignments is the order of the output.
 */
#include "cli/AnalyseReport.h"

#include "firmware/PictureReport.h"

namespace mirvane::cli {

nlohmann::ordered_json AnalyseJson(const FirmwareState& state, const OldCopyMarks& old_copies) {
  nlohmann::ordered_json out;
  out["ByteSwapped"] = state.ByteSwapped;
  // The word's bit pattern, as the analysis compares it (0xA1FA = 41466).
  out["FirstWord"] = static_cast<uint16_t>(state.FirstWord);
  out["FreeSpaceAddr"] = state.FreeSpaceAddr;
  out["FreeSpaceSize"] = state.FreeSpaceSize;
  out["FlashSegmentBase"] = state.FlashSegmentBase;
  out["RegionPage"] = state.RegionPage;
  out["RegionSegment"] = state.RegionSegment;
  out["RegionLength"] = state.RegionLength;
  out["PicturesFound"] = state.PicturesFound;
  // Made an array explicitly, so that a firmware without pictures gives [] and not null.
  nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
  // PictureCount bounds the loop, not the PicturesFound value reported above.
  for (int k = 0; k < state.PictureCount; ++k) {
    const PictureRecord& r = state.Pictures[static_cast<size_t>(k)];
    nlohmann::ordered_json p;
    p["StreamStart"] = r.StreamStart;
    p["StreamEnd"] = r.StreamEnd;
    p["AreaEnd"] = r.AreaEnd;
    p["RefRecordAddr"] = r.RefRecordAddr;
    p["Kind"] = KindName(r.Kind);
    p["HeaderSize"] = r.HeaderSize;
    p["DataSize"] = r.DataSize;
    p["SpareSize"] = r.SpareSize;
    p["Width"] = r.Width;
    p["Height"] = r.Height;
    p["GapSize"] = r.GapSize;
    p["BlockSize"] = r.BlockSize;
    p["FrameRate"] = r.FrameRate;
    p["ChunkSwapped"] = r.ChunkSwapped;
    p["SizeRecordFound"] = r.SizeRecordFound;
    // Marks and records share the index k, so both must come from the same analysis.
    p["OldCopy"] = old_copies[static_cast<size_t>(k)];
    pictures.push_back(p);
  }
  out["pictures"] = pictures;
  return out;
}

}  // namespace mirvane::cli
