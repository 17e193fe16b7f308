// Counts what operator new hands out in the whole test program, so that a
// test can bound what a hostile input makes a reader allocate, or what a
// library still holds after its work. A program that links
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
