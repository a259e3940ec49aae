#include "replace/Overrun.h"

#include <algorithm>

#include "firmware/FarPointer.h"
#include "firmware/ReferenceRecord.h"
#include "firmware/SizeRecord.h"
#include "replace/Room.h"

namespace mirvane {
namespace {

// A byte range of the firmware and the words that name it to the user.
struct Known {
  int64_t start;
  int64_t end;
  std::string what;
};

// The firmware's structures that lead to picture `p`: for MPEG-2 the
// reference record and the sector table it points to (in the region or the
// flash form), for MPEG-4 the chunk pointer and the size record.
void AddRecords(const FirmwareState& state, const PictureRecord& p, const std::string& what,
                std::span<const uint8_t> fw, std::vector<Known>& known) {
  const int64_t size = static_cast<int64_t>(fw.size());
  const int64_t ref = p.RefRecordAddr;
  if (p.Kind == StreamKind::Mpeg2) {
    if (ref == 0) return;
    known.push_back({ref, ref + kReferenceRecordSize, what});
    if (ref + kReferenceRecordSize > size) return;
    const ReferenceRecord record = DecodeReferenceRecord(fw.data() + ref);
    const int64_t table = DecodeFarPointer(record.TablePointer, state);
    known.push_back({table, table + 4 * int64_t{record.SectorCount}, what});
    return;
  }
  if (ref != 0) known.push_back({ref, ref + 4, what});
  // Where the analysis matched it: behind the chunk, or before one a replacement moved.
  if (p.SizeRecordFound) known.push_back({p.SizeRecordAddr, int64_t{p.SizeRecordAddr} + kSizeRecordSize, what});
}

}  // namespace

Overrun FindOverrun(const FirmwareState& state, int selected, Placement placement, int32_t room, int64_t length,
                    std::span<const uint8_t> firmware) {
  const PictureRecord& picture = state.Pictures.at(static_cast<size_t>(selected));
  Overrun o;
  o.beyond_room = length - room;
  if (placement == Placement::InPlace) {
    o.area_end = picture.AreaEnd;
    o.write_end = int64_t{picture.StreamStart} + InPlaceExtent(picture, length);
  } else {
    o.area_end = int64_t{state.FreeSpaceAddr} + std::max(state.FreeSpaceSize, 0);
    o.write_end = MovedExtentEnd(picture, state.FreeSpaceAddr, length);
  }
  o.past_file = std::max<int64_t>(o.write_end - static_cast<int64_t>(firmware.size()), 0);
  // Here in_the_way stays empty; DescribeOverrun tests the same condition before it reads the
  // list.
  if (o.write_end <= o.area_end) return o;

  std::vector<Known> known;
  for (int j = 0; j < state.PictureCount && j < kPictureTableSize; ++j) {
    const PictureRecord& p = state.Pictures[static_cast<size_t>(j)];
    const std::string number = std::to_string(j + 1);
    if (j != selected) {
      // Up to 64 bytes of gap in front of an MPEG-2 stream count as part of that picture: a
      // GapSize of 16 takes 16, 200 takes 64, a negative one none.
      const int64_t first = int64_t{p.StreamStart} - (p.Kind == StreamKind::Mpeg2 ? std::clamp(p.GapSize, 0, 64) : 0);
      known.push_back({first, std::max<int64_t>(p.AreaEnd, p.StreamEnd), "picture #" + number});
    }
    // Done for the selected picture too, since the overrun can reach its own records.
    AddRecords(state, p, "the pointer records of picture #" + number, firmware, known);
  }
  // For a moved picture the erased area is the place itself, not something in the way.
  if (placement == Placement::InPlace && state.FreeSpaceSize > 0)
    known.push_back({state.FreeSpaceAddr, int64_t{state.FreeSpaceAddr} + state.FreeSpaceSize, "the erased area"});

  // Walk the written range in the order of what lies there; whatever no
  // known structure covers is data the analysis does not know.
  const int64_t end = std::min<int64_t>(o.write_end, static_cast<int64_t>(firmware.size()));
  std::vector<Known> met;
  // Keeps what overlaps the overrun, cut to it, so the walk below starts no earlier than area_end.
  for (const Known& k : known)
    if (k.start < end && k.end > o.area_end) met.push_back({std::max(k.start, o.area_end), std::min(k.end, end), k.what});
  std::stable_sort(met.begin(), met.end(), [](const Known& a, const Known& b) { return a.start < b.start; });
  auto add = [&](const std::string& what) {
    // A picture's record and sector table share one name, which is listed once.
    if (std::find(o.in_the_way.begin(), o.in_the_way.end(), what) == o.in_the_way.end()) o.in_the_way.push_back(what);
  };
  const char* unknown = "data the analysis does not know";
  int64_t covered = o.area_end;
  for (const Known& k : met) {
    // If the overrun starts at 100 and structures lie at 120 to 150 and 140 to 160, the hole
    // before 120 adds the unknown entry, the second adds none, and covered ends at 160.
    if (k.start > covered) add(unknown);
    add(k.what);
    covered = std::max(covered, k.end);
  }
  // Catches a hole after the last structure. An empty list gets the entry too, as when the place
  // already reaches the end of the file, so the sentence has something to name.
  if (covered < end || o.in_the_way.empty()) add(unknown);
  return o;
}

std::string DescribeOverrun(const Overrun& o, Placement placement, int32_t room) {
  std::string text = "The stream is " + std::to_string(o.beyond_room) + " bytes longer than the room of " +
                     std::to_string(room) + " bytes";
  if (o.write_end <= o.area_end)
    return text + "; it still ends inside the picture's area, in its spare space.";
  text += ": it would run " + std::to_string(o.write_end - o.area_end) + " bytes past " +
          (placement == Placement::InPlace ? "the picture's area" : "the unoccupied area") + ", over ";
  for (size_t k = 0; k < o.in_the_way.size(); ++k) {
    // Three entries read as "A, B and C".
    if (k > 0) text += k + 1 == o.in_the_way.size() ? " and " : ", ";
    text += o.in_the_way[k];
  }
  return text + ".";
}

}  // namespace mirvane
