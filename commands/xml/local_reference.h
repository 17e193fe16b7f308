// Where a reference inside a document may lead: only to regular files in the
// loaded document's own folder tree, never over a network. Paths stay in the
// system's 8-bit code page from the reference to the file system's answer.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

// The document's folder twice: as its path names it (made absolute, "." and
// ".." taken out) and as the file system finds it (links followed). A
// reference must lie inside the first by its text and inside the second once
// opened. Both empty when the document cannot be opened.
struct ReferenceRoot {
  std::string named;
  std::string onDisk;
};
ReferenceRoot DocumentFolderTree(const std::string& documentPath);

// True for a reference that names another machine (\\host, //host,
// file://host/, file:////host and their escaped or mixed-separator forms):
// such a name is never handed to the file system, which would connect to it.
bool NamesAHost(const std::string& reference);

// How the resolver opens a candidate file for reading (CreateFileA unless a
// test watches which paths reach the file system).
using ReferenceOpener = HANDLE (*)(const char* path);
HANDLE OpenReferenceForReading(const char* path);

// The file that systemId names, written in an entity whose own system id is
// base (a path or file URL; empty for the document itself), when it is a
// regular file inside root. Relative references resolve against base's
// folder. Refused (none): any scheme but file, a host, absolute paths, file
// URLs outside root, ".." that leaves it, a device name (CON, NUL, COM1,
// aux.dtd, ...) anywhere below root, and anything that is not a regular
// file. Only a candidate inside root by its text is opened.
std::optional<std::string> ResolveLocalReference(const ReferenceRoot& root, const std::string& base,
                                                 const std::string& systemId,
                                                 ReferenceOpener open = OpenReferenceForReading);
