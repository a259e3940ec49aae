#include "gui/ThumbnailLoader.h"

#include <QColor>
#include <QMetaObject>

#include "gui/ShownPicture.h"
#include "platform/Cancellation.h"

namespace mirvane::qt {
namespace {

// The decoders' listener on the loader's thread: their log lines are not the
// window's (a damaged picture shows its placeholder instead), and a stop is
// the loader's flag.
class StopFlag : public Listener {
 public:
  explicit StopFlag(const std::atomic<bool>& stop) : stop_(stop) {}
  void Log(const std::string&) override {}
  void Progress(int) override {}
  void Idle() override {}
  bool CancelRequested() override { return stop_; }

 private:
  const std::atomic<bool>& stop_;
};

}  // namespace

ThumbnailLoader::ThumbnailLoader(PipelineRunner& runner, Files& files, std::string work_dir, QObject* parent)
    : QObject(parent), runner_(runner), files_(files), work_dir_(std::move(work_dir)) {}

ThumbnailLoader::~ThumbnailLoader() { Stop(); }

void ThumbnailLoader::Stop() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  // What the worker sent before it ended is still queued: the new number
  // makes the window's slots pass it over.
  ++generation_;
  running_ = false;
  stop_ = false;
}

int ThumbnailLoader::Start(std::vector<ThumbnailSource> sources, int height) {
  Stop();
  const int generation = generation_;
  running_ = true;
  worker_ = std::thread([this, generation, height, sources = std::move(sources)] {
    StopFlag listener(stop_);
    try {
      DecodeThumbnails(runner_, files_, listener, work_dir_, sources,
                       [&](const ThumbnailSource& source, std::optional<PreviewPicture> picture) {
                         QImage shown;
                         if (picture) {
                           picture->display_height = height;
                           picture->display_width = ThumbnailWidth(source, height);
                           shown = ShownPicture(*picture);
                         }
                         const bool decoded = !shown.isNull();
                         if (!decoded) {
                           shown = QImage(ThumbnailWidth(source, height), height, QImage::Format_RGB32);
                           shown.fill(QColor(0x80, 0x80, 0x80));
                         }
                         Deliver(generation, source.number, shown, decoded);
                       });
      Done(generation, false, true);
    } catch (const Cancelled&) {
      Done(generation, true, false);
    } catch (const std::exception&) {
      // A work file that cannot be written: the pictures not decoded keep
      // their empty place, and the next start tries again.
      Done(generation, false, false);
    }
  });
  return generation;
}

void ThumbnailLoader::Deliver(int generation, int number, const QImage& picture, bool decoded) {
  QMetaObject::invokeMethod(
      this, [this, generation, number, picture, decoded] {
        if (generation == generation_) emit Decoded(generation, number, picture, decoded);
      },
      Qt::QueuedConnection);
}

void ThumbnailLoader::Done(int generation, bool cancelled, bool complete) {
  QMetaObject::invokeMethod(
      this, [this, generation, cancelled, complete] {
        if (generation != generation_) return;
        running_ = false;
        emit Finished(generation, cancelled, complete);
      },
      Qt::QueuedConnection);
}

}  // namespace mirvane::qt
