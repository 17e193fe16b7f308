// Composite keys of the memory stores: section, byte 0x01, key, with A to Z
// lower-cased, so that names match without regard to ASCII case.
#pragma once

#include <string>

inline constexpr char kStoreKeySeparator = '\x01';

// A null section or key counts as the empty text.
std::string MakeStoreKey(const char* section, const char* key);
