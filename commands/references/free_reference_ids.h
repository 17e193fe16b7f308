// The identifiers given back to one entity, last in, first out, held as runs
// of consecutive identifiers given back in ascending order: a wrapping block
// that gives back the rest of a range of any length is one run, so the list
// costs in proportion to the calls that made it, not to the identifiers in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FreeReferenceIDs {
 public:
  bool Empty() const { return runs_.empty(); }
  // Appends id at the back.
  void Push(int32_t id);
  // Appends first, first + 1, ..., last at the back, in this order; nothing
  // when last < first.
  void PushAscending(int32_t first, int32_t last);
  // Removes the identifier at the back and returns it; the list must not be empty.
  int32_t Pop();
  void Clear();
  // The runs held, for the tests of their bound.
  size_t Runs() const { return runs_.size(); }

 private:
  struct Run {
    int32_t first, last;  // first <= last; the back of the run is last
  };
  std::vector<Run> runs_;
};
