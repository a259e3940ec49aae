#include "firmware/PictureSearch.h"

#include <cmath>

#include "firmware/ByteSearch.h"
#include "platform/Cancellation.h"
#include "firmware/Mpeg2Discovery.h"
#include "firmware/Mpeg4Discovery.h"
#include "firmware/PictureScan.h"

namespace mirvane {
namespace {

constexpr uint32_t kSequenceHeader = 0xB3010000u;  // 00 00 01 B3
constexpr uint32_t kNaturalTag = 0x63643030u;      // "00dc"
constexpr uint32_t kSwappedTag = 0x64633030u;      // "00cd"

// The next window at or after a position that holds a sequence header or a
// chunk tag; the answer is kept until the scan passes it, so the file is
// searched once.
class NextCandidate {
 public:
  explicit NextCandidate(const FirmwareImage& image) : image_(image) {}

  std::optional<int64_t> From(int64_t pos, int64_t last) {
    if (!valid_ || (hit_ && *hit_ < pos)) {
      hit_ = pos <= last ? FindAnyWord(image_.data(), pos, last, kSequenceHeader, kNaturalTag, kSwappedTag)
                         : std::nullopt;
      valid_ = true;
    }
    return hit_;
  }

 private:
  const FirmwareImage& image_;
  bool valid_ = false;
  std::optional<int64_t> hit_;
};

class Progress {
 public:
  Progress(Listener& listener, int64_t size) : listener_(listener), size_(size), step_(std::max<int64_t>(1, size / 100)) {}

  void At(int64_t pos, bool force = false) {
    if (!force && pos < next_) return;
    next_ = pos + step_;
    listener_.Progress(static_cast<int>(std::lround(static_cast<double>(pos) * 100.0 / static_cast<double>(size_))));
    listener_.Idle();
    // The search only reads: ending it here leaves nothing half-done.
    ThrowIfCancelled(listener_);
  }

 private:
  Listener& listener_;
  int64_t size_;
  int64_t step_;
  int64_t next_ = 0;
};

// Looks up the records of the MPEG-2 pictures found, all at once, then
// reports every picture in table order.
void ReportPictures(PictureScan& scan) {
  std::vector<ReferenceQuery> queries;
  for (const PictureScan::PendingReference& pending : scan.references) queries.push_back(pending.query);
  const std::vector<uint32_t> records = LocateReferences(scan.state, scan.image, queries);
  for (size_t k = 0; k < records.size(); ++k)
    scan.state.Pictures[static_cast<size_t>(scan.references[k].row)].RefRecordAddr = records[k];
  scan.references.clear();
  for (int row = 0; row < scan.found && row < kPictureTableSize; ++row)
    scan.listener.PictureFound(row + 1, scan.state.Pictures[static_cast<size_t>(row)]);
}

void CloseReport(const FirmwareState& state, Listener& listener) {
  listener.Log("Search complete!");
  if (!state.PicturesFound) listener.Log("Sorry, no pictures found...");
}

}  // namespace

void ReportTableFull(PictureScan& scan) {
  scan.listener.Log("The picture table is full (" + std::to_string(kPictureTableSize) +
                        " pictures): the search stops here.");
}

void SearchPictures(FirmwareState& state, AnalysisListener& listener, const FirmwareImage& image) {
  // Fixed text, kept as it is: see "Texts kept as they are" in docs/architecture.md.
  listener.Log("Search of original pictures...");
  listener.SearchStarted();
  state.PictureCount = 0;
  PictureScan scan(state, listener, image);
  Progress progress(listener, image.size());
  NextCandidate candidates(image);

  try {
    const int64_t size = image.size();
    const int64_t last = size - 5;  // the last window examined after the first
    int64_t p = 0;                  // the first window is read whatever the file's size
    for (;;) {
      const uint32_t window_value = image.U32(p);
      int64_t pos = p + 1;
      Discovery outcome = Discovery::NotAPicture;
      if (window_value == kSequenceHeader) {
        outcome = DiscoverMpeg2Picture(scan, p, pos);
      } else {
        outcome = DiscoverMpeg4Picture(scan, p, pos);
      }
      state.PictureCount = scan.found;
      if (outcome == Discovery::SearchEnded) break;
      if (outcome != Discovery::Skipped) progress.At(pos);
      if (!(pos < size - 4)) break;

      // Windows that are neither a header nor a tag change nothing: go
      // straight to the next one that is.
      std::optional<int64_t> next = candidates.From(pos, last);
      if (!next) {
        progress.At(size - 4, true);
        break;
      }
      progress.At(*next);
      p = *next;
    }
  } catch (const Cancelled&) {
    throw;  // nothing of a cancelled search is shown
  } catch (...) {
    // The pictures found before a read failed are reported as they were
    // when each was reported on its own.
    ReportPictures(scan);
    throw;
  }
  ReportPictures(scan);
  CloseReport(state, listener);
}

}  // namespace mirvane
