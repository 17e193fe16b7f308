// The MDL file's bytes, seen through the readers' one bounded view.
#pragma once

#include <convert/bounded_bytes.h>

using MdlBytes = BoundedBytes;
