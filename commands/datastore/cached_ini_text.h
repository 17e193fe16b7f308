// What one line of a cached store's file can hold and give back unchanged at
// the next open: the store refuses to keep what its file would change.
#pragma once

#include <string_view>

// Written as "[" name "]": no line feed, no "]".
bool CachedIniHoldsSection(std::string_view section);
// Written at the start of a line, before "=": no line feed, no "=", and not
// starting with "[" (a header) or a blank or carriage return (trimmed away).
bool CachedIniHoldsKey(std::string_view key);
// Written after "=" up to the line end: no line feed, and no carriage return
// at the end (carriage returns there belong to the line end).
bool CachedIniHoldsValue(std::string_view value);

// Where a composite key is split into the section and key it is written as.
// Both names may hold the separator 0x01, so the first split whose two halves
// the file can hold is taken: it reads back as the same composite key.
size_t CachedIniSplit(std::string_view compositeKey);
