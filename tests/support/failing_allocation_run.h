// Runs one conversion with each of its allocations failing in turn: for
// every N from 1 to the allocations a normal conversion makes, the Nth fails
// (allocation_counter.h); the conversion must then fail, hold nothing it did
// not hold before (live bytes, open descriptors, whatever the test's own
// snapshot shows: the setup library, the reader's state), and the next normal
// conversion must give the same block as the first. Link
// allocation_counter.cpp (and failing_global_alloc.cpp where the converter
// allocates with GlobalAlloc).
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocation_counter.h"

namespace failing_allocation {

struct Conversion {
  // Runs Convert; true when it made a block, which stays held until take.
  std::function<bool()> convert;
  // The block of the last convert that made one, copied, then given back to
  // Free.
  std::function<std::vector<unsigned char>()> take;
  // Lets go of what the libraries keep by design between conversions (kept
  // memory), so that live bytes show only what a conversion leaked; may be
  // empty.
  std::function<void()> settle;
  // What the test counts as held besides memory and descriptors, as text to
  // compare (for instance "setup loads 0, object null"); may be empty.
  std::function<std::string()> held;
};

// The outcome of every run; faults names each run that went wrong.
struct Table {
  size_t allocations = 0;   // made by one normal conversion
  size_t runs = 0;          // runs with one allocation failing
  size_t reached = 0;       // of those, runs that reached the allocation armed
  size_t failed = 0;        // of those, conversions that failed
  size_t sameBlockAfter = 0;  // normal conversions after a run giving the same block
  std::vector<std::string> faults;
};

inline size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// Held in place, so that a snapshot kept across a run is no live bytes of
// its own.
struct Snapshot {
  size_t liveBytes = 0;
  size_t descriptors = 0;
  char held[256] = {};
};

inline Snapshot Take(const Conversion& c) {
  if (c.settle) c.settle();
  Snapshot s;
  if (c.held) std::snprintf(s.held, sizeof s.held, "%s", c.held().c_str());
  s.descriptors = OpenDescriptors();
  s.liveBytes = allocation_counter::LiveBytes();
  return s;
}

inline std::string Differences(const Snapshot& before, const Snapshot& after) {
  std::string text;
  if (after.liveBytes != before.liveBytes) {
    text += " live bytes " + std::to_string(before.liveBytes) + " -> " + std::to_string(after.liveBytes) + ";";
  }
  if (after.descriptors != before.descriptors) {
    text += " open descriptors " + std::to_string(before.descriptors) + " -> " + std::to_string(after.descriptors) + ";";
  }
  if (std::strcmp(after.held, before.held) != 0) {
    text += std::string(" held \"") + before.held + "\" -> \"" + after.held + "\";";
  }
  return text;
}

// A normal conversion's allocations and block: a first run sets up what the
// libraries make once (the setup library's device, lookups), the second is
// counted.
inline Table RunWithEachAllocationFailing(const Conversion& c) {
  Table table;
  if (!c.convert()) {
    table.faults.push_back("the normal conversion failed");
    return table;
  }
  const std::vector<unsigned char> block = c.take();
  // Counted from where every failing run starts.
  if (c.settle) c.settle();
  allocation_counter::Scope scope;
  const bool again = c.convert();
  table.allocations = scope.Count();
  if (!again || c.take() != block) {
    table.faults.push_back("a second normal conversion gave another block");
    return table;
  }
  for (size_t n = 1; n <= table.allocations; ++n) {
    const std::string run = "allocation " + std::to_string(n) + " of " + std::to_string(table.allocations) + ":";
    const Snapshot before = Take(c);
    allocation_counter::FailAllocation(n);
    const bool made = c.convert();
    const bool reached = allocation_counter::Disarm();
    ++table.runs;
    table.reached += reached;
    if (made) {
      table.faults.push_back(run + (reached ? " the conversion made a block" : " not reached"));
      c.take();
      continue;
    }
    ++table.failed;
    if (std::string held = Differences(before, Take(c)); !held.empty()) table.faults.push_back(run + held);
    if (!c.convert() || c.take() != block) {
      table.faults.push_back(run + " the next conversion gave another block");
    } else {
      ++table.sameBlockAfter;
    }
  }
  return table;
}

// One line for a test's output: "allocations 1..N failed in turn: ...".
inline std::string Describe(const Table& t) {
  return "allocations 1.." + std::to_string(t.allocations) + " failed in turn: " + std::to_string(t.reached) + " of " +
         std::to_string(t.runs) + " runs reached the failing one, " + std::to_string(t.failed) +
         " conversions failed, " + std::to_string(t.sameBlockAfter) + " next conversions gave the same block, " +
         std::to_string(t.faults.size()) + " faults";
}

}  // namespace failing_allocation
