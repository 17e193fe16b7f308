// The library's load errors: no destination is ever installed, so a failed
// load's code goes nowhere.
#include "object_file_loader.h"

void SetLoadError(int32_t) {}
