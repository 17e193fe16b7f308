#include "threeds_reader_state.h"

#include <cstring>

namespace {
ThreedsReaderState* active = nullptr;
ThreedsCarriedValues carried;

bool InTable(int32_t index) { return index >= 0 && index < kThreedsTableEntries; }
}  // namespace

ActiveReader::ActiveReader(ThreedsReaderState& state) {
  std::memcpy(state.CurrentName, carried.CurrentName, sizeof state.CurrentName);
  std::memcpy(state.LastColor, carried.LastColor, sizeof state.LastColor);
  state.LastPercent = carried.LastPercent;
  state.ViewportCount = carried.ViewportCount;
  active = &state;
}

ActiveReader::~ActiveReader() {
  std::memcpy(carried.CurrentName, active->CurrentName, sizeof carried.CurrentName);
  std::memcpy(carried.LastColor, active->LastColor, sizeof carried.LastColor);
  carried.LastPercent = active->LastPercent;
  carried.ViewportCount = active->ViewportCount;
  active = nullptr;
}

ThreedsReaderState& Reader() { return *active; }

XTextBuffer& Text() { return *active->textBuffer; }

MeshState& CurrentMesh() { return active->mesh; }

MeshState EmptyPartMesh() { return MeshOver(active->partArrays); }

D3DXMATRIX& MeshMatrix() { return active->meshMatrix; }

SourceFile& Source() { return active->source; }

InputCostBudget& ReaderBudget() { return active->budget; }

int32_t ParentRecordAt(int32_t index) { return InTable(index) ? active->ParentRecords[index] : kNoRecord; }

D3DVECTOR PivotAt(int32_t index) { return InTable(index) ? active->Pivots[index] : D3DVECTOR{0, 0, 0}; }
