// Counts what operator new hands out in the whole test program, so that a
// test can bound what a hostile input makes a reader allocate, or what a
// library still holds after its work, and fails one chosen allocation as an
// allocator out of memory does (failing_allocation_run.h runs a conversion
// with each of its allocations failing in turn). A program that links
// allocation_counter.cpp replaces the global operator new and delete; give it
// a program of its own.
#pragma once

#include <cstddef>

namespace allocation_counter {

// Bytes requested since the program started, freed or not.
size_t AllocatedBytes();
// Allocations made since the program started, freed or not.
size_t Allocations();
// Bytes allocated and not yet freed.
size_t LiveBytes();

// Makes the nth allocation from now on fail (1: the next one), and only
// that one: operator new throws std::bad_alloc, the nothrow forms return
// null, and so does GlobalAlloc where the program links
// failing_global_alloc.cpp. 0 fails none.
void FailAllocation(size_t nth);
// Whether the allocation armed was reached (and failed); disarms.
bool Disarm();

// What operator new and delete run on, counted and open to FailAllocation:
// null for a failed allocation.
void* AllocateCounted(size_t size) noexcept;
void FreeCounted(void* p) noexcept;

// The bytes and allocations made while a scope is open.
class Scope {
 public:
  Scope() : bytes_(AllocatedBytes()), count_(Allocations()) {}
  size_t Bytes() const { return AllocatedBytes() - bytes_; }
  size_t Count() const { return Allocations() - count_; }

 private:
  size_t bytes_;
  size_t count_;
};

}  // namespace allocation_counter
