/*
 * Keeps the single reader state as a function-local static. The file view is empty while no buffer
 * is held, and taking a new buffer drops the old one first.
 */
#include "mdl_reader_state.h"

MdlReaderState& MdlState() {
  static MdlReaderState state;
  return state;
}

MdlBytes MdlFile() {
  MdlReaderState& state = MdlState();
  return MdlBytes{state.file.get(), state.file ? state.fileSize : 0};
}

uint8_t* HoldMdlFileBuffer(size_t bytes) {
  MdlReaderState& state = MdlState();
  // The size is zeroed before the buffer changes, so the old size is never paired with the new
  // buffer.
  state.fileSize = 0;
  state.file.reset();
  state.file.reset(static_cast<uint8_t*>(TakeKeptMemory(bytes > 0 ? bytes : 1)));
  return state.file.get();
}

MdlStripVertex* MdlStripVertices(const MdlStrip& strip) { return MdlState().stripVertices.data() + strip.firstVertex; }
