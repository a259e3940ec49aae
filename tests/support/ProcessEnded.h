#pragma once

#include <sys/types.h>

namespace mirvane::test {

// Whether process `pid` has ended, waiting up to about three seconds for it
// (a zombie its new parent has not reaped yet counts as ended).
bool ProcessEnded(pid_t pid);

}  // namespace mirvane::test
