#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QObject>

#include "commands/PictureThumbnails.h"
#include "platform/Files.h"
#include "platform/PipelineRunner.h"

namespace mirvane::qt {

// Decodes the pictures' thumbnails on a thread of its own, so that the
// window stays usable meanwhile: the decoders are the external programs
// every preview uses, started through the session's runner, and the streams
// are copies taken when the decoding starts, so nothing of the session is
// read while the window's commands run. One decoding at a time: Start stops
// the one before.
class ThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  // The work files go into `work_dir` under names of their own ("$thumb.*").
  ThumbnailLoader(PipelineRunner& runner, Files& files, std::string work_dir, QObject* parent = nullptr);
  ~ThumbnailLoader() override;  // stops the decoding and waits for it

  // Decodes the sources in order, each scaled to `height` pixels at its TV
  // shape. Returns the decoding's number, which its signals carry.
  int Start(std::vector<ThumbnailSource> sources, int height);
  // Asks the decoding to stop: the decoder running is ended, and Finished
  // follows with `cancelled` set.
  void RequestStop() { stop_ = true; }
  // Stops it and waits until it has: no signal of it is delivered after.
  void Stop();
  bool Running() const { return running_; }
  int generation() const { return generation_; }

 signals:
  // Picture `number` (its grid row, from 1) decoded; for a damaged one
  // (`decoded` false) `picture` is a plain grey one of its TV shape.
  // Delivered in the loader's thread (the window's).
  void Decoded(int generation, int number, const QImage& picture, bool decoded);
  // The decoding ended: `complete` when every picture came through (a
  // damaged one as its placeholder), `cancelled` when a stop ended it; a
  // work file that could not be written ends it with neither.
  void Finished(int generation, bool cancelled, bool complete);

 private:
  void Deliver(int generation, int number, const QImage& picture, bool decoded);
  void Done(int generation, bool cancelled, bool complete);

  PipelineRunner& runner_;
  Files& files_;
  std::string work_dir_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  int generation_ = 0;
};

}  // namespace mirvane::qt
