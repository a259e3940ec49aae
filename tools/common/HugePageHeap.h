#pragma once

#include <cstddef>

namespace tools {

// Prepares the heap of a short-lived program that touches megabytes of fresh
// memory once (an encoder's frame buffers, each zero-filled as it is made):
// the next `bytes` of heap are marked for transparent huge pages, so that
// first touches cost one page fault per 2 MiB instead of one per 4 KiB,
// which is most of such a program's time on a machine where faults are dear.
//
// Afterwards every block up to 32 MiB comes from the heap (glibc would give
// blocks from 128 KiB on a mapping of their own, outside the marked range)
// and freed memory stays in the heap until the program ends.
//
// Only where memory comes from and how it is paged changes, never what a
// program computes. Where the kernel offers no huge pages, or any step fails,
// the heap stays an ordinary one.
void ReserveHugePageHeap(std::size_t bytes);

}  // namespace tools
