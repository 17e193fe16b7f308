// Replacing a file's contents whole, shared by the profile writer and
// ReplaceFileA, so that every save of the layer takes the same care.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path with its symbolic links followed, a dangling one included (its
// target is where a new file goes). Empty after too many links in a row.
std::string ResolveLinks(const std::string& path);

// Puts bytes in the place of the file that path names (links followed). The
// usual way is a new file beside the target, flushed to disk, with the target's
// owner and mode, renamed over it: a failed write keeps the old file. Where no
// such file can be made, given the owner or renamed there, and for a file with
// several hard links (each name must see the new text), the file is rewritten
// in place instead. A folder, a device or a read-only file (no write bit at
// all) is refused, and so is a disk that cannot hold the new text, and a file
// an open handle holds without sharing reading and writing.
//
// staged, when not empty, is a file that already holds bytes; it is renamed
// into place itself when it lies on the target's file system, and is left to
// the caller otherwise.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, const std::string& staged = {});

}  // namespace platform
