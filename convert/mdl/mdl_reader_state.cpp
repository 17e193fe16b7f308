#include "mdl_reader_state.h"

MdlReaderState& MdlState() {
  static MdlReaderState state;
  return state;
}

MdlBytes MdlFile() {
  MdlReaderState& state = MdlState();
  return MdlBytes{state.file.get(), state.file ? state.fileSize : 0};
}
