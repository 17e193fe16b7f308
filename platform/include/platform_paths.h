// Path rules of the layer, shared by its file functions.
#pragma once
#include <string>

namespace platform {

// The path with every "\" turned into "/".
std::string NativePath(const char* path);

// The folder that GetWindowsDirectoryA names: $ORVEK_WINDOWS_DIR, else
// $TMPDIR/orvek-windows (TMPDIR defaulting to /tmp). Created when missing.
std::string WindowsDirectory();

// Folder of the running program, with a trailing "/".
std::string ProgramFolder();

}  // namespace platform
