#include "threeds_reader_state.h"

namespace {
ThreedsReaderState state;
}

ThreedsReaderState& Reader() { return state; }

XTextBuffer& Text() { return *state.textBuffer; }

namespace {
bool InTable(int32_t index) { return index >= 0 && index < kThreedsTableEntries; }
}  // namespace

int32_t ParentRecordAt(int32_t index) { return InTable(index) ? state.ParentRecords[index] : kNoRecord; }

D3DVECTOR PivotAt(int32_t index) { return InTable(index) ? state.Pivots[index] : D3DVECTOR{0, 0, 0}; }
