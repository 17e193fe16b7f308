// The document file as the load opens it: whether it is a regular file, and
// its size, both asked of the open handle. The path stays in the system's
// 8-bit code page, as it does everywhere else in a load.
#pragma once

#include <cstdint>
#include <optional>

// The size of the regular file at path; none when it does not open for
// reading or is not a regular file (a folder, a FIFO, a device).
std::optional<uint64_t> RegularFileSize(const char* path);
