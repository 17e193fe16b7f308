// The heap the benchmark process holds, counted by its own malloc: the bytes
// in use now and the most in use since the last mark. Every allocation of the
// process goes through it (the converters, assimp, libstdc++), so a case's
// peak is the most it held above what was in use when it began.
#pragma once

#include <cstddef>

namespace heap {

// False when the counting malloc is not built in (sanitizer builds keep
// their own allocator); the figures are then 0.
bool Counting();
size_t InUse();
// Starts a new peak at the bytes in use now.
void MarkPeak();
// The most in use since MarkPeak, less what was in use at the mark.
size_t PeakSinceMark();

}  // namespace heap
