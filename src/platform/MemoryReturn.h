#pragma once

namespace dv {

// Makes freed large blocks (page pictures of a change of page, decoded photos, a list's
// pages of files) go back to the system instead of staying in the process's heap.
// glibc raises its threshold for mapping a block whenever a mapped one is freed, so after
// a while such blocks come from the heap, which keeps the space once they are freed.
// A fixed threshold keeps them mapped. Call once at start, before the first window.
void returnLargeBlocksToSystem();

} // namespace dv
