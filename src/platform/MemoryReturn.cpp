#include "MemoryReturn.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace dv {

namespace {
// Above a row of cards' pictures, below a page's picture: smaller blocks are many and
// short-lived, where mapping each would cost more than it gives back.
constexpr int kMappedFrom = 256 * 1024;
} // namespace

void returnLargeBlocksToSystem()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
#endif
}

} // namespace dv
