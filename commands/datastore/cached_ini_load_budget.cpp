/*
 * Computes a load's memory limit from bytes read so far and tracks what it holds. For example, 1
 * MiB read gives 128 MiB, while 100 KiB read gives 12.5 MiB, raised to the 64 MiB floor.
 */
#include "cached_ini_load_budget.h"

#include <algorithm>

uint64_t CachedLoadBudget::Limit() const {
  // Comparing read_ with ceiling_ divided by the factor first keeps the product from overflowing.
  const uint64_t scaled =
      read_ > ceiling_ / kCachedLoadBytesPerFileByte ? ceiling_ : read_ * kCachedLoadBytesPerFileByte;
  return std::min(ceiling_, std::max(kCachedLoadFloorBytes, scaled));
}

bool CachedLoadBudget::Hold(uint64_t bytes, const char* what) {
  if (refusedFor_) return false;
  const uint64_t limit = Limit();
  // Once bytes is known to be at most limit, subtracting instead of adding keeps the sum from
  // wrapping.
  if (bytes > limit || held_ > limit - bytes) {
    refusedFor_ = what;
    return false;
  }
  held_ += bytes;
  return true;
}

std::string CachedLoadBudget::Refusal() const {
  if (!refusedFor_) return {};
  if (outOfMemory_) return "not loaded: memory ran out";
  return "not loaded: " + std::string(refusedFor_) + " would take the load past " + std::to_string(Limit()) +
         " bytes (" + std::to_string(kCachedLoadBytesPerFileByte) + " times the " + std::to_string(read_) +
         " bytes read, at least " + std::to_string(kCachedLoadFloorBytes >> 20) + " MiB, at most " +
         std::to_string(ceiling_ >> 20) + " MiB)";
}
