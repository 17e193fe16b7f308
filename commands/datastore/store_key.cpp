#include "store_key.h"

namespace {

// Only A to Z: bytes above 0x7F and every other byte stay as they are.
int FoldAscii(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

std::string MakeStoreKey(const char* section, const char* key) {
  std::string composite = section ? section : "";
  composite.push_back(kStoreKeySeparator);
  composite.append(key ? key : "");
  for (char& c : composite) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  return composite;
}

uint32_t HashStoreKey(std::string_view compositeKey) {
  uint32_t h = 5381;
  for (char c : compositeKey) {
    // The byte is widened with its sign: 0xE9 enters as 0xFFFFFFE9.
    int32_t byte = static_cast<signed char>(c);
    h = (static_cast<uint32_t>(FoldAscii(byte)) ^ h) * 47u;
  }
  return h;
}
