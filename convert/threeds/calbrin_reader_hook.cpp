// Calbrin.dll: the converter frame with the 3DS reader as its hook.
#include <convert/converter_frame.h>

#include "calbrin_reader.h"

namespace {
void Release3dsState() { Free3dsState(); }
}  // namespace

ConverterReaderHook GetReaderHook() { return ConverterReaderHook{Convert3dsFile, Release3dsState}; }
