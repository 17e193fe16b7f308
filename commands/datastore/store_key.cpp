#include "store_key.h"

#include <string_view>

namespace {

// Only A to Z: bytes above 0x7F and every other byte stay as they are.
int FoldAscii(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

std::string MakeStoreKey(const char* section, const char* key) {
  const std::string_view sectionText = section ? section : "", keyText = key ? key : "";
  // Sized once: a long name is not copied again as the key grows.
  std::string composite;
  composite.reserve(sectionText.size() + 1 + keyText.size());
  composite.append(sectionText).append(1, kStoreKeySeparator).append(keyText);
  for (char& c : composite) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  return composite;
}
