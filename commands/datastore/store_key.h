// Composite keys of the memory stores: section, byte 0x01, key, with A to Z
// lower-cased, so that names match without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kStoreKeySeparator = '\x01';

// A null section or key counts as the empty text.
std::string MakeStoreKey(const char* section, const char* key);

uint32_t HashStoreKey(std::string_view compositeKey);

struct StoreKeyHash {
  size_t operator()(const std::string& compositeKey) const { return HashStoreKey(compositeKey); }
};
