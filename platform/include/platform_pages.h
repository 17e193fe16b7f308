// Memory about to be written from start to end.
#pragma once
#include <cstddef>

namespace platform {

// Makes the pages of the range present and writable in one call instead of
// one page fault per page as the writer reaches them. The bytes are left as
// they are; where the system cannot do it, nothing happens. A range inside
// one page is left to its first write.
void PreparePagesForWriting(void* start, size_t bytes);

}  // namespace platform
