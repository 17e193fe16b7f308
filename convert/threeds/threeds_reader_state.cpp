#include "threeds_reader_state.h"

namespace {
ThreedsReaderState state;
}

ThreedsReaderState& Reader() { return state; }

XTextBuffer& Text() { return *state.textBuffer; }

namespace {
bool InTable(int32_t index) { return index >= 0 && index < kThreedsTableEntries; }
}  // namespace

int16_t ParentIdAt(int32_t index) { return InTable(index) ? state.ParentIds[index] : 0; }

int32_t FrameDepthAt(int32_t index) { return InTable(index) ? state.FrameDepths[index] : 0; }

D3DVECTOR PivotAt(int32_t index) { return InTable(index) ? state.Pivots[index] : D3DVECTOR{0, 0, 0}; }
