// The loader's load errors as the tests see them: the last code a failed
// load tagged, in place of the library's, which tells nobody.
#pragma once

#include <cstdint>

// 0 when none was tagged since the last clear.
int32_t RecordedLoadError();
void ClearRecordedLoadError();
