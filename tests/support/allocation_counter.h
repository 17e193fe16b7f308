// Counts the bytes that operator new hands out in the whole test program, so
// that a test can bound what a hostile input makes a reader allocate. A
// program that links allocation_counter.cpp replaces the global operator new
// and delete; give it a program of its own.
#pragma once

#include <cstddef>

namespace allocation_counter {

// Bytes requested since the program started, freed or not.
size_t AllocatedBytes();

// The bytes allocated while a scope is open.
class Scope {
 public:
  Scope() : start_(AllocatedBytes()) {}
  size_t Bytes() const { return AllocatedBytes() - start_; }

 private:
  size_t start_;
};

}  // namespace allocation_counter
