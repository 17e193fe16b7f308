#include "cached_ini_text.h"

#include "store_key.h"

bool CachedIniHoldsSection(std::string_view section) { return section.find_first_of("\n]") == std::string_view::npos; }

bool CachedIniHoldsKey(std::string_view key) {
  if (key.find_first_of("\n=") != std::string_view::npos) return false;
  return key.empty() || std::string_view("[ \t\r").find(key.front()) == std::string_view::npos;
}

bool CachedIniHoldsValue(std::string_view value) {
  return value.find('\n') == std::string_view::npos && (value.empty() || value.back() != '\r');
}

// Linear in the key's length however many separators it holds: a section
// half ends before the first byte a section cannot hold, a key half starts
// after the last byte a key cannot hold.
size_t CachedIniSplit(std::string_view compositeKey) {
  size_t first = compositeKey.find(kStoreKeySeparator);
  size_t sectionEnd = compositeKey.find_first_of("\n]");
  size_t lastKeyBreak = compositeKey.find_last_of("\n=");
  size_t from = lastKeyBreak == std::string_view::npos ? first : lastKeyBreak + 1;
  for (size_t at = compositeKey.find(kStoreKeySeparator, from); at != std::string_view::npos && at <= sectionEnd;
       at = compositeKey.find(kStoreKeySeparator, at + 1))
    if (CachedIniHoldsKey(compositeKey.substr(at + 1, 1))) return at;
  return first;  // none fits: the store refuses such names, so only a key made elsewhere gets here
}
