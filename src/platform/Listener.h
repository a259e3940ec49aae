#pragma once

#include <string>

namespace mirvane {

// What long work reports while it runs: the lines of the processing log, its
// progress, and moments when the front end may run its pending events (so
// that a window stays painted). The analysis, the conversion and the program
// runner report here; each front end decides how to show it.
class Listener {
 public:
  virtual ~Listener() = default;

  virtual void Log(const std::string& line) = 0;
  // 0..100.
  virtual void Progress(int percent) = 0;
  virtual void Idle() = 0;
  // Whether the user (or a stop signal) has asked to end the running work.
  // Long work asks at its idle moments and ends with Cancelled; it must ask
  // only where ending leaves nothing half-done.
  virtual bool CancelRequested() = 0;
};

// Reports nowhere: for callers that only want the result.
class NullListener : public Listener {
 public:
  void Log(const std::string&) override {}
  void Progress(int) override {}
  void Idle() override {}
  bool CancelRequested() override { return false; }
};

}  // namespace mirvane
