/*
 * Keeps one load error code in a file-scope integer; clearing resets it to zero.
 */
#include "recorded_load_error.h"

#include "object_file_loader.h"

namespace {
int32_t recorded = 0;
}  // namespace

void SetLoadError(int32_t code) { recorded = code; }

int32_t RecordedLoadError() { return recorded; }

void ClearRecordedLoadError() { recorded = 0; }
