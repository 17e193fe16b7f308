// Where a reference inside a document may lead: only to regular files in the
// loaded document's own folder tree, never over a network.
#pragma once

#include <optional>
#include <string>

// The folder tree a document at documentPath may reach: its own folder,
// absolute and with links resolved. Empty when the path has no such folder.
std::string DocumentFolderTree(const std::string& documentPath);

// The file that systemId names, written in an entity whose own system id is
// base (a path or file URL; empty for the document itself), when it is a
// regular file inside root. Relative references resolve against base's
// folder. Refused (none): any scheme but file, absolute paths, file URLs
// outside root, ".." that leaves it, and anything that is not a regular file.
std::optional<std::string> ResolveLocalReference(const std::string& root, const std::string& base,
                                                 const std::string& systemId);
