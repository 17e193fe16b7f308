// Whether a path names a regular file (links followed): only such a file is
// opened as a document, since a FIFO or a device may block the read for ever
// and a folder has nothing to read.
#pragma once

#include <string>

bool IsRegularFile(const std::string& path);
