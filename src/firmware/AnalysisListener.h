#pragma once

#include <string>

#include "firmware/PictureRecord.h"
#include "platform/Listener.h"

namespace mirvane {

// What the analysis reports besides its log lines and progress: the file it
// opened, the start of the picture search and each picture it records.
class AnalysisListener : public Listener {
 public:
  // The file's name, once it has been read.
  virtual void FirmwareOpened(const std::string& name) = 0;
  // The picture search begins; earlier pictures are no longer current.
  virtual void SearchStarted() = 0;
  // Picture `row` (from 1) has been recorded.
  virtual void PictureFound(int row, const PictureRecord& record) = 0;
};

// Reports nowhere: for the fuzzer, the benchmarks and tests that look only at
// the result.
class NullAnalysisListener : public AnalysisListener {
 public:
  void Log(const std::string&) override {}
  void Progress(int) override {}
  void Idle() override {}
  bool CancelRequested() override { return false; }
  void FirmwareOpened(const std::string&) override {}
  void SearchStarted() override {}
  void PictureFound(int, const PictureRecord&) override {}
};

}  // namespace mirvane
