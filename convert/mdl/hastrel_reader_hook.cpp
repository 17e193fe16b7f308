// Hastrel.dll: the converter frame with the MDL reader as its hook.
#include <convert/converter_frame.h>

#include "mdl_loader.h"

namespace {
void ReleaseMdl() { FreeMdl(); }
}  // namespace

ConverterReaderHook GetReaderHook() { return ConverterReaderHook{LoadMdl, ReleaseMdl}; }
