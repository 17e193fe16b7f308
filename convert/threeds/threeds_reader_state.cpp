/*
 * Moves the values kept between conversions to and from a conversion's reader state, and guards
 * lookups into the parent-record and pivot tables so that an index outside them reads as an
 * unfilled entry.
 */
#include "threeds_reader_state.h"

#include <cstring>

namespace {
// One copy for the whole library, shared by every conversion; it starts zeroed and holds whatever
// the last finished conversion left.
ThreedsCarriedValues carried;

bool InTable(int32_t index) { return index >= 0 && index < kThreedsTableEntries; }
}  // namespace

// The state starts from the last conversion's name, colour, percentage and viewport count; the
// destructor writes them back.
CarriedValues::CarriedValues(ThreedsReaderState& state) : state_(state) {
  std::memcpy(state.CurrentName, carried.CurrentName, sizeof state.CurrentName);
  std::memcpy(state.LastColor, carried.LastColor, sizeof state.LastColor);
  state.LastPercent = carried.LastPercent;
  state.ViewportCount = carried.ViewportCount;
}

CarriedValues::~CarriedValues() {
  std::memcpy(carried.CurrentName, state_.CurrentName, sizeof carried.CurrentName);
  std::memcpy(carried.LastColor, state_.LastColor, sizeof carried.LastColor);
  carried.LastPercent = state_.LastPercent;
  carried.ViewportCount = state_.ViewportCount;
}

int32_t ParentRecordAt(const ThreedsReaderState& reader, int32_t index) {
  // A parent id of -1, or any id past 4999, reads as kNoRecord.
  return InTable(index) ? reader.ParentRecords[index] : kNoRecord;
}

D3DVECTOR PivotAt(const ThreedsReaderState& reader, int32_t index) {
  return InTable(index) ? reader.Pivots[index] : D3DVECTOR{0, 0, 0};
}
