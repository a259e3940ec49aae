/*
 * Polls the process's /proc entry up to 150 times, 20 ms apart, and takes an unreadable entry or
 * state Z as the end.
 */
#include "support/ProcessEnded.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace mirvane::test {

bool ProcessEnded(pid_t pid) {
  for (int tries = 0; tries < 150; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_field, name, state;
    if (!(stat >> pid_field >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace mirvane::test
