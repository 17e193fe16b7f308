// Memory kept from one conversion for the next. A converter held loaded, as
// the runtime holds it, makes blocks of the same sizes on every conversion:
// a frame and a mesh per MDL strip (hundreds per model), and the block it
// hands out. Fresh ones cost the allocator's slow paths and new pages each
// time (bench/convert, multiple_roots.mdl of 57 strips: 64 us with the records
// and the block kept, 68 us without; man.mdl 26 and 28 us). At most
// kKeptMemoryBytes stay kept, in blocks of a few sizes; what does not fit
// goes back at once. One conversion runs at a time per library, as the
// converters' state assumes.
#pragma once

#include <cstddef>
#include <new>

inline constexpr size_t kKeptMemoryBytes = size_t{1} << 20;

// A block of bytes: a kept one of that size, else a new one. The first form
// throws std::bad_alloc as operator new does; the second returns null.
void* TakeKeptMemory(size_t bytes);
void* TakeKeptMemory(size_t bytes, const std::nothrow_t&) noexcept;
// Keeps the block (from TakeKeptMemory; null is ignored) for a later Take of
// its size while the bound allows, else frees it.
void GiveKeptMemory(void* block) noexcept;
// The bytes kept now, headers included.
size_t KeptMemoryBytes();
// Frees every kept block; the library does so when it unloads.
void ReleaseKeptMemory();
